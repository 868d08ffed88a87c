/*
 * Creates and edits text items of a score. CTextField is an editor that keeps one font per
 * character beside its text; CTextEditDlg turns that text, the fonts and the other settings into a
 * working text record inside m_block. RunTextEditDlg saves the records about to change, lets Init
 * fill the working copy, hangs it on the bar, page or track bar for live drawing, and then either
 * adds it to the score or restores the original. UpdateItem is the step that edits pass through:
 * it rebuilds the record, renumbers the rehearsal marks and updates the task.
 */
#include "dialogs/CTextEditDlg.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include "app/AppGlobals.h"
#include "dialogs/CFontListBox.h"
#include "dialogs/FontControls.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TScoreFontSet.h"
#include "tasks/CEditTextTask.h"
#include "views/PageViewGlobals.h"
#include "commands/CurrentRecords.h"

namespace
{
// Kinds 0-5: measure, system, rehearsal, page, expression and part-extraction text.
const char* const kTitles[6] = { "Measure Text", "System Text", "Rehearsal Text", "Page Text", "Expression Text",
                                 "Extract Part Text" };

// Picks the font for a new text from one of the score's three font sets; the clamp keeps
// m_fontType from indexing outside them. Kinds 0, 4 and 5 share the measure font.
TFontInfo DefaultFont (CScore* s, int kind)
{
    TScoreFontSet sets[3];
    s->GetFontSets (sets);
    const TScoreFontSet& set = sets[std::clamp<int> (s->m_fontType, 0, 2)];
    TFontInfo f;
    switch (kind)
    {
        case 1: f = set.fonts[TScoreFontSet::kSystem]; break;
        case 2: f = set.fonts[TScoreFontSet::kRehearsal]; break;
        case 3: f = set.fonts[TScoreFontSet::kPage]; break;
        default: f = set.fonts[TScoreFontSet::kMeasure]; break;
    }
    // a font set without a size (older or damaged documents) would make the text invisible
    if (f.size <= 0)
        f.size = 12;
    return f;
}

// A font as the record stores it, after the round trip through the framework's font.
TFontInfo Normalised (const TFontInfo& f) { return MakeFontInfo (gFontNames, MakeFont (gFontNames, f)); }

// Clamps before the cast, since a float outside the 16-bit range has no defined conversion: 40000
// becomes 32767. Fractions are cut off, not rounded.
int16_t Short16 (float v) { return (int16_t) std::clamp<float> (v, -32768.0f, 32767.0f); }
} // namespace

// ---- the field

CTextField::CTextField()
{
    setMultiLine (true, false);
    setReturnKeyStartsNewLine (true);
    setInputRestrictions (kMaxChars);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffe0e0e0));
    setColour (juce::TextEditor::textColourId, juce::Colours::black);
    addListener (this);
}

void CTextField::SetTypingFont (const TFontInfo& f)
{
    m_typing = f;
    setFont (MakeFont (gFontNames, f));
}

// Brings m_text and m_fonts up to the editor's text by comparing old and new from both ends. Both
// keep the same length, one font per character; the iterator arithmetic below relies on it. "abcd"
// edited to "abXYd" has a prefix of 2 and a suffix of 1, so the two new characters take m_typing
// and the font of "c" is dropped.
void CTextField::Sync()
{
    const juce::String now = getText();
    if (now == m_text)
        return;
    // What lies before and after the changed span keeps its fonts; the new span takes the
    // typing font.
    const int oldLen = m_text.length(), newLen = now.length();
    int prefix = 0;
    while (prefix < oldLen && prefix < newLen && m_text[prefix] == now[prefix])
        ++prefix;
    int suffix = 0;
    // The suffix may not run into the prefix: from "aa" to "aaa" the prefix is 2, the suffix stays
    // 0 and one font is added.
    while (suffix < oldLen - prefix && suffix < newLen - prefix && m_text[oldLen - 1 - suffix] == now[newLen - 1 - suffix])
        ++suffix;
    std::vector<TFontInfo> fonts;
    fonts.reserve ((size_t) newLen);
    fonts.insert (fonts.end(), m_fonts.begin(), m_fonts.begin() + prefix);
    fonts.insert (fonts.end(), (size_t) (newLen - prefix - suffix), m_typing);
    fonts.insert (fonts.end(), m_fonts.end() - suffix, m_fonts.end());
    m_fonts = std::move (fonts);
    m_text = now;
}

// The first Sync records pending text under the old typing font before it changes; the second
// gives the inserted text the new one.
void CTextField::InsertInFont (const juce::String& text, const TFontInfo& f)
{
    Sync();
    SetTypingFont (f);
    insertTextAtCaret (text);
    Sync();
}

// Gives a range a new font by replacing it with its own text. The font also becomes the typing
// font, so with an empty range it still applies to what is typed next.
void CTextField::ApplyFont (juce::Range<int> range, const TFontInfo& f)
{
    Sync();
    SetTypingFont (f);
    range = range.getIntersectionWith ({ 0, m_text.length() });
    if (range.isEmpty())
        return;
    const juce::String part = m_text.substring (range.getStart(), range.getEnd());
    setHighlightedRegion (range);
    insertTextAtCaret (part); // shown in the new font
    m_text = getText();
    // The text is the same as before, so Sync would see no change; the fonts of the range are
    // therefore written here directly.
    m_fonts.resize ((size_t) m_text.length(), f);
    for (int i = range.getStart(); i < range.getEnd() && i < (int) m_fonts.size(); ++i)
        m_fonts[(size_t) i] = f;
}

// Joins neighbouring characters with equal fonts into runs: fonts A, A, B give a section at 0 of
// length 2 and one at 2 of length 1. An empty field gives none.
std::vector<CTextField::TSection> CTextField::GetSections() const
{
    std::vector<TSection> out;
    for (int i = 0; i < (int) m_fonts.size(); ++i)
    {
        if (out.empty() || ! (out.back().font == m_fonts[(size_t) i]))
            out.push_back ({ i, 0, m_fonts[(size_t) i] });
        ++out.back().length;
    }
    return out;
}

// For a caret position, not a character: position 3 gives the font of character 2, position 0 that
// of character 0. Out of range or in an empty field the typing font is returned.
TFontInfo CTextField::GetFontAt (int index) const
{
    // a caret on the border of two runs belongs to the one before it
    if (m_fonts.empty() || index < 0 || index > (int) m_fonts.size())
        return m_typing;
    return m_fonts[(size_t) std::max (0, index - 1)];
}

TFontInfo CTextField::GetCharFont (int index) const
{
    return index >= 0 && index < (int) m_fonts.size() ? m_fonts[(size_t) index] : m_typing;
}

void CTextField::ShowCaretFont()
{
    Sync();
    // With a selection the typing font is left alone; without one, new text continues in the font
    // before the caret.
    if (getHighlightedRegion().isEmpty())
        SetTypingFont (GetFontAt (getCaretPosition()));
    if (onFontShown)
        onFontShown();
}

void CTextField::mouseUp (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseUp (e);
    ShowCaretFont();
}

void CTextField::textEditorTextChanged (juce::TextEditor&)
{
    Sync();
    if (onTextChanged)
        onTextChanged();
}

// ---- the dialog

bool CTextEditDlg::gAutoIncrement = true;
// Like gAutoIncrement it outlives the dialog, so a new mark starts with the last choice unless
// Init takes one from an existing mark.
bool CTextEditDlg::gAppendBarNumber = false;
bool CTextEditDlg::gStartNewSequence = false;
int CTextEditDlg::gSequenceType = 0;

CTextEditDlg::CTextEditDlg() : CDialog ({}) {}

// Fills the working record and the field, from item when one is edited, else with defaults at the
// cursor and click. It must run before CreateControls, which reads the members set here.
void CTextEditDlg::Init (CEditTextTask* task, CText* item, juce::Point<int> click)
{
    // The record is built in place in this block, so the block must not be resized while the copy
    // is in use.
    m_block.assign (kBlockSize, 0);
    m_task = task;
    m_item = item;
    CScore* s = gActiveScore;
    const TScoreCursor c = *s->ValidateCurrent();
    // The tool decides the kind of a new text; an edited item overrides it with its own type
    // below.
    m_kind = std::clamp<int> (gTool, 0, 5);
    CText* copy = m_kind == CText::kPageText ? new (m_block.data()) CPageText() : new (m_block.data()) CText();
    copy->m_pageAlign = 0;
    copy->m_lineSpacing = 100;

    if (item != nullptr)
    {
        std::memcpy (m_block.data(), item->Bytes(), (size_t) std::min<int> (item->GetLength(), kBlockSize));
        // The original is marked deleted after its bytes are copied, so the copy does not carry
        // the mark; RunTextEditDlg clears it again on cancel.
        item->Delete (nullptr);
        const juce::String text = item->GetText();
        if (item->m_noStyles)
        {
            m_font = *item->GetTextFontC();
            m_field.InsertInFont (text, m_font);
        }
        else
        {
            const int runs = item->GetNumStyles();
            for (int r = 0; r < runs; ++r)
            {
                const int from = item->GetStyle (r).startPosition;
                const int to = r + 1 < runs ? (int) item->GetStyle (r + 1).startPosition : text.length();
                m_field.setCaretPosition (from);
                m_field.InsertInFont (text.substring (from, to), item->GetStyle (r).font);
            }
            m_field.setCaretPosition (0);
            m_font = runs > 0 ? item->GetStyle (0).font : DefaultFont (s, m_kind);
        }
        m_field.SetTypingFont (m_font);
        gAppendBarNumber = item->m_appendBarNumber != 0;
        // m_sequenceStart packs two options: -1 is no auto increment, 0 continues the sequence, 1
        // starts a new one. UpdateItem writes it back the same way.
        gAutoIncrement = item->m_sequenceStart >= 0;
        gStartNewSequence = item->m_sequenceStart > 0;
        gSequenceType = std::clamp<int> (item->m_sequenceType, 0, 4);
        m_alignment = std::clamp<int> (item->m_align, 0, 2);
        m_opaque = item->m_opaque != 0;
        m_showEnclosure = item->m_showEnclosure != 0;
        m_enclosure = item->m_enclosure;
        m_kind = std::clamp<int> (item->m_type, 0, 5);
        m_caretFont = m_font;
        UpdateItem();
        return;
    }

    juce::String text;
    if (m_kind == CText::kRehearsalText && ! gAutoIncrement)
        text = "A";
    if (m_kind == CText::kPageText)
    {
        // measured the way the page places its texts: from the printable area's centre
        CPage* page = c.m_pPage != nullptr ? c.m_pPage : s->GetPage (c.m_page);
        if (page != nullptr)
        {
            const int centre = page->GetScreenLeftEdge() + s->GetScreenPrintableWidth() / 2;
            copy->m_hOffset = Short16 ((float) CScoreItem::PixelsToPage16 (page->m_pScore, click.x - centre));
            copy->m_vOffset = Short16 ((float) CScoreItem::PixelsToPage16 (page->m_pScore, click.y - page->GetScreenTopMargin()));
        }
        copy->m_pageNumber = (int16_t) c.m_page;
        copy->m_pageAlign = 1;
    }
    else
    {
        copy->IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
        copy->SetStaff (c.m_staffRow);
        if (c.m_pStaff != nullptr)
        {
            // The text is placed two staff spaces above the click.
            const int space = (int) c.m_pStaff->GetSpaceSize (s, c.m_staffRow);
            copy->m_vOffset = Short16 ((float) c.m_pStaff->YToOffset (c.m_pPage, click.y - 2 * space, c.m_staffRow));
        }
        copy->m_hOffset = (int16_t) c.m_hOffset;
        copy->m_pageNumber = (int16_t) c.m_page;
        copy->m_pageAlign = 0;
    }
    copy->m_location = 0;
    copy->m_sequenceStart = -1;
    copy->m_type = (int16_t) m_kind;
    gStartNewSequence = false;
    gSequenceType = 0;
    if (m_kind == CText::kRehearsalText)
    {
        // A new mark takes over the options of the mark found by FindFirstRehearsalMark; without
        // one the options last used go into the record.
        if (CText* first = s->FindFirstRehearsalMark (c.m_bar))
        {
            gAppendBarNumber = first->m_appendBarNumber != 0;
            gAutoIncrement = first->m_sequenceStart >= 0;
            gStartNewSequence = first->m_sequenceStart > 0;
            gSequenceType = std::clamp<int> (first->m_sequenceType, 0, 4);
        }
        else
        {
            if (gAutoIncrement)
                copy->m_sequenceStart = 0;
            copy->m_appendBarNumber = gAppendBarNumber ? 1 : 0;
        }
    }
    m_font = DefaultFont (s, m_kind);
    m_opaque = false;
    m_showEnclosure = false;
    m_alignment = 0;
    m_enclosure = {};
    // Thickness is in sixteenths: 16 is shown as 100 in the dialog, 32 as 200.
    m_enclosure.enclThickness = 16;
    if (m_kind == CText::kRehearsalText)
    {
        m_enclosure.enclThickness = 32;
        copy->m_vOffset = -600; // six spaces above the staff, wherever the click
        m_showEnclosure = true;
        copy->m_slot = 0;
    }
    m_caretFont = m_font;
    m_field.InsertInFont (text, m_font);
    UpdateItem();
}

void CTextEditDlg::CreateControls()
{
    const bool rehearsal = m_kind == CText::kRehearsalText;
    SetDialogSize (530, rehearsal ? 430 : 350);
    CDialog::CreateControls();
    auto colon = [] (const char* s) { return TRANS (s) + ":"; };

    AddGroupBox (&m_fontGroup, { 10, 10, 440, 50 }, true, TRANS ("Font"));
    FontRow().Add (*this, 20, 30, 140);

    AddGroupBox (&m_textGroup, { 10, 66, 440, 150 }, true, TRANS ("Text"));
    AddChildInRect (&m_field, { 20, 86, 420, 100 });
    const char* const aligns[3] = { "Left", "Center", "Right" };
    for (int i = 0; i < 3; ++i)
    {
        AddButton (&m_align[i], this, { 20 + 80 * i, 192, 76, 18 }, false, TRANS (aligns[i]));
        m_align[i].setToggleState (i == m_alignment, juce::dontSendNotification);
    }
    AddLabel (&m_spacingLabel, { 270, 192, 80, 19 }, true, colon ("Spacing"), 2);
    AddNumeric (&m_spacing, this, { 354, 192, 40, 19 }, true, false);
    m_spacing.SetRangeAndValue (GetCopy()->m_lineSpacing, 50, 200);
    AddLabel (&m_percent, { 396, 192, 16, 19 }, true, "%", 1);

    AddGroupBox (&m_enclGroup, { 10, 222, 440, 110 }, true, TRANS ("Enclosure"));
    AddButton (&m_opaqueBox, this, { 20, 242, 100, 18 }, false, TRANS ("Opaque"));
    m_opaqueBox.setToggleState (m_opaque, juce::dontSendNotification);
    AddButton (&m_enclosureBox, this, { 20, 264, 100, 18 }, false, TRANS ("Enclosure"));
    m_enclosureBox.setToggleState (m_showEnclosure, juce::dontSendNotification);
    AddLabel (&m_thickLabel, { 20, 290, 70, 19 }, true, colon ("Thickness"), 2);
    AddNumeric (&m_thickness, this, { 94, 290, 50, 19 }, true, true);
    m_thickness.SetRangeAndValue (m_enclosure.enclThickness * 100 / 16, 100, 800);
    const char* const shapes[3] = { "Rectangle", "Rounded Rectangle", "Oval" };
    for (int i = 0; i < 3; ++i)
    {
        AddButton (&m_enclType[i], this, { 140, 242 + 22 * i, 140, 18 }, false, TRANS (shapes[i]));
        m_enclType[i].setToggleState (i == m_enclosure.enclType, juce::dontSendNotification);
    }
    AddLabel (&m_offsetsLabel, { 320, 238, 120, 16 }, true, TRANS ("Offsets"), 0);
    AddLabel (&m_xyLabel, { 282, 258, 36, 19 }, true, colon ("X Y"), 2);
    AddLabel (&m_whLabel, { 282, 282, 36, 19 }, true, colon ("W H"), 2);
    const int16_t bounds[4] = { m_enclosure.hOffset, m_enclosure.vOffset, m_enclosure.hMargin, m_enclosure.vMargin };
    for (int i = 0; i < 4; ++i)
    {
        AddNumeric (&m_bounds[i], this, { 320 + 62 * (i % 2), i < 2 ? 258 : 282, 56, 19 }, true, true);
        // Sixteenths become hundredths, so 8 is loaded as 50; labelTextChanged converts back with
        // 16 / 100.
        m_bounds[i].SetRangeAndValue (bounds[i] * 100 / 16, -32767, 32767);
    }

    if (rehearsal)
    {
        AddGroupBox (&m_seqGroup, { 10, 338, 440, 84 }, true, TRANS ("Sequence"));
        AddButton (&m_autoBox, this, { 20, 358, 200, 18 }, false, TRANS ("Auto increment"));
        m_autoBox.setToggleState (gAutoIncrement, juce::dontSendNotification);
        AddButton (&m_appendBox, this, { 20, 380, 200, 18 }, false, TRANS ("Append measure number"));
        m_appendBox.setToggleState (gAppendBarNumber, juce::dontSendNotification);
        AddButton (&m_newSeqBox, this, { 20, 402, 200, 18 }, false, TRANS ("Start new sequence"));
        // Starting a new sequence needs auto increment, so without it the box is cleared and
        // disabled.
        m_newSeqBox.setToggleState (gAutoIncrement && gStartNewSequence, juce::dontSendNotification);
        m_newSeqBox.setEnabled (gAutoIncrement);
        AddLabel (&m_typeLabel, { 250, 358, 40, 19 }, true, colon ("Type"), 2);
        AddComboBox (&m_seqType, this, { 294, 358, 150, 20 }, true);
        const char* const types[5] = { "A,B,C AA,BB,CC", "A,B,C A1,B1,C1", "a,b,c aa,bb,cc", "a,b,c a1,b1,c1", "1,2,3" };
        for (int i = 0; i < 5; ++i)
            m_seqType.addItem (types[i], i + 1);
        m_seqType.setSelectedItemIndex (gSequenceType, juce::dontSendNotification);
    }

    // The callbacks are set only now, so the text inserted by Init cannot reach ShowFont before
    // the font controls exist.
    m_field.onFontShown = [this] { ShowFont (m_field.GetTypingFont()); };
    m_field.onTextChanged = [this] { UpdateItem(); };
    m_caretFont = m_field.GetTypingFont();
    ShowFont (m_caretFont);
    UpdateItem();
    m_field.selectAll();
    m_field.ShowCaretFont();
    m_focusOnOpen = &m_field;
    startTimer (100);
}

void CTextEditDlg::ShowFont (const TFontInfo& f)
{
    m_caretFont = f;
    FontRow().Show (f);
}

// Applies the font to the selection and puts focus and selection back, as ApplyFont moves the
// caret; a further font change then hits the same characters.
void CTextEditDlg::ApplyFontToSelection (const TFontInfo& f)
{
    const juce::Range<int> r = m_field.getHighlightedRegion();
    m_field.ApplyFont (r, f);
    m_field.grabKeyboardFocus();
    m_field.setHighlightedRegion (r);
}

// Rebuilds the working record from the field and the members. The length is set first, then the
// text, then either runs and lines or a single font. The m_bBuilding flag stops a nested call, and
// nothing happens before Init has made the block or without an active score.
void CTextEditDlg::UpdateItem()
{
    if (m_bBuilding || m_block.empty() || gActiveScore == nullptr)
        return;
    const juce::ScopedValueSetter<bool> building (m_bBuilding, true);
    m_field.Sync();
    CText* copy = GetCopy();
    const juce::String text = m_field.getText();
    // The record stores UTF-8, so its size follows the byte count, which exceeds the character
    // count as soon as the text holds non-ASCII characters.
    const int utf8 = (int) text.getNumBytesAsUTF8();
    copy->m_dataLength = 0;
    copy->SetLength (CText::kFixedLength + CText::DataLengthFor (utf8));
    copy->m_type = (int16_t) m_kind;
    copy->m_align = (int16_t) m_alignment;
    copy->SetTextData (text.toRawUTF8());
    copy->m_opaque = m_opaque ? 1 : 0;
    copy->m_enclosure = m_enclosure;
    copy->m_showEnclosure = m_showEnclosure ? 1 : 0;
    if (m_kind == CText::kRehearsalText)
    {
        copy->m_appendBarNumber = gAppendBarNumber ? 1 : 0;
        copy->m_sequenceStart = (int16_t) (gStartNewSequence ? 1 : (gAutoIncrement ? 0 : -1));
        copy->m_sequenceType = (int8_t) gSequenceType;
    }
    const auto sections = m_field.GetSections();
    // A line break needs the styled form even in a single font, because only that form stores a
    // list of lines.
    const bool styled = sections.size() > 1 || text.containsChar ('\n') || text.containsChar ('\r');
    if (styled)
    {
        copy->m_noStyles = 0;
        // the reader takes at most 256 runs and 256 lines: text past them keeps the last run's
        // font and stays on the last line
        std::vector<TTextStyle> runs;
        for (const auto& sec : sections)
            if ((int) runs.size() < CText::kMaxRuns)
                runs.push_back ({ (int16_t) sec.start, Normalised (sec.font) });
        copy->m_boxWidth = 0;
        std::vector<TTextBreak> lines (1, TTextBreak { 0, 0, 0, 0 });
        juce::String lineText;
        float lineWidth = 0.0f;
        const float spacing = (float) copy->m_lineSpacing / 100.0f;
        for (int i = 0; i < text.length(); ++i)
        {
            const juce::Font font = MakeFont (gFontNames, Normalised (m_field.GetCharFont (i)));
            const juce::juce_wchar ch = text[i];
            const bool lineFeed = ch == '\n' || ch == '\r';
            if (! lineFeed)
            {
                lineText += juce::String::charToString (ch);
                lineWidth = std::max (lineWidth, font.getStringWidthFloat (lineText));
            }
            TTextBreak& line = lines.back();
            // Line measures are in sixteenths: at a spacing of 150 a font height of 15 gives 1.5 *
            // 15 * 16 = 360. The line feed is measured with the line it ends, so an empty line
            // still gets a height.
            line.width = std::max (line.width, Short16 (lineWidth * 16.0f));
            line.height = std::max (line.height, Short16 (spacing * font.getHeight() * 16.0f));
            line.ascent = std::max (line.ascent, Short16 (font.getAscent() * 16.0f));
            if (lineFeed && (int) lines.size() < CText::kMaxRuns)
            {
                lines.push_back ({ (int16_t) (i + 1), 0, 0, 0 });
                lineText.clear();
                lineWidth = 0.0f;
            }
        }
        int widest = 0, height = 0;
        for (const auto& l : lines)
        {
            widest = std::max<int> (widest, l.width);
            height += l.height;
        }
        copy->m_boxWidth = (int16_t) widest;
        // The last line counts with its ascent only: two lines of height 360 and ascent 200 give
        // 720 - 360 + 200 = 560.
        copy->m_boxHeight = Short16 ((float) (height - lines.back().height + lines.back().ascent));
        copy->AddStyles (runs, lines);
    }
    else
    {
        copy->m_noStyles = 1;
        // Makes room in the record for the one font before SetTextFont stores it.
        copy->AddLength ((int) sizeof (TFontInfo));
        // An empty field has no sections, so its typing font is stored; otherwise the single
        // section's font is.
        m_font = Normalised (m_field.GetTypingFont());
        if (! sections.empty())
            m_font = Normalised (sections[0].font);
        const juce::Font font = MakeFont (gFontNames, m_font);
        const TScoreCursor& c = gActiveScore->GetCursor();
        // Measures the text as displayed for the cursor's bar, which can differ from what was
        // typed.
        copy->m_boxWidth = Short16 (font.getStringWidthFloat (copy->GetDisplayText (gActiveScore, c.m_bar)) * 16.0f);
        copy->m_boxHeight = Short16 ((float) m_font.size * 16.0f - 1.0f);
        copy->m_baseLine = (int32_t) (font.getAscent() * 16.0f);
        copy->SetTextFont (&m_font);
    }
    // Changed sequence options can shift the numbers of other marks, so renumbering comes before
    // the task's update.
    gActiveScore->RenumberRehearsalMarks (nullptr);
    if (m_task != nullptr)
        m_task->Update();
}

void CTextEditDlg::buttonClicked (juce::Button* b)
{
    if (b == &m_doneBtn)
    {
        EndDialog (1);
        return;
    }
    if (b == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (b == &m_fontBtn)
    {
        const int index = CFontListBox::Run (m_fontBtn, m_caretFont.index, CFontListBox::HeightBelow (m_fontBtn));
        if (index >= 0)
        {
            m_caretFont.index = (int16_t) index;
            ApplyFontToSelection (m_caretFont);
            ShowFont (m_caretFont);
            UpdateItem();
        }
        return;
    }
    // One loop serves both radio groups, which have three buttons each. The next loop then sets
    // their toggles from the members, so each group shows a single choice.
    for (int i = 0; i < 3; ++i)
    {
        if (b == &m_align[i])
            m_alignment = i;
        if (b == &m_enclType[i])
            m_enclosure.enclType = (int8_t) i;
    }
    for (int i = 0; i < 3; ++i)
    {
        m_align[i].setToggleState (i == m_alignment, juce::dontSendNotification);
        m_enclType[i].setToggleState (i == m_enclosure.enclType, juce::dontSendNotification);
    }
    if (b == &m_opaqueBox)
        m_opaque = m_opaqueBox.getToggleState();
    else if (b == &m_enclosureBox)
        m_showEnclosure = m_enclosureBox.getToggleState();
    else if (b == &m_autoBox)
    {
        gAutoIncrement = m_autoBox.getToggleState();
        if (! gAutoIncrement)
        {
            gStartNewSequence = false;
            m_newSeqBox.setToggleState (false, juce::dontSendNotification);
        }
        m_newSeqBox.setEnabled (gAutoIncrement);
    }
    else if (b == &m_appendBox)
        gAppendBarNumber = m_appendBox.getToggleState();
    else if (b == &m_newSeqBox)
        gStartNewSequence = gAutoIncrement && m_newSeqBox.getToggleState();
    UpdateItem();
}

void CTextEditDlg::labelTextChanged (juce::Label* l)
{
    if (l == &m_size)
    {
        m_caretFont.size = (int16_t) m_size.GetValue();
        ApplyFontToSelection (m_caretFont);
    }
    else if (l == &m_spacing)
        GetCopy()->m_lineSpacing = m_spacing.GetValue();
    else if (l == &m_thickness)
        m_enclosure.enclThickness = (int16_t) (m_thickness.GetValue() * 16 / 100);
    else
    {
        // The same order as bounds in CreateControls, so index i means the same field in both.
        // Values return to sixteenths with fractions cut off: 50 becomes 8, and 55 becomes 8 as
        // well.
        int16_t* bounds[4] = { &m_enclosure.hOffset, &m_enclosure.vOffset, &m_enclosure.hMargin, &m_enclosure.vMargin };
        for (int i = 0; i < 4; ++i)
            if (l == &m_bounds[i])
                *bounds[i] = (int16_t) (m_bounds[i].GetValue() * 16 / 100);
    }
    UpdateItem();
}

void CTextEditDlg::comboBoxChanged (juce::ComboBox* c)
{
    if (c == &m_style)
        m_caretFont.style = (uint8_t) std::clamp (m_style.getSelectedItemIndex(), 0, 3);
    else if (c == &m_seqType)
        gSequenceType = std::clamp (m_seqType.getSelectedItemIndex(), 0, 4);
    ApplyFontToSelection (m_caretFont);
    UpdateItem();
}

// Returns true after Done and false on cancel or without a task or active score. A null item means
// a new text.
bool RunTextEditDlg (CEditTextTask* task, CText* item, juce::Point<int> click)
{
    CScore* s = gActiveScore;
    if (task == nullptr || s == nullptr)
        return false;
    task->SavePageItems();
    const TScoreCursor c = *s->ValidateCurrent();
    task->SetUpdateAll (true);
    if (item == nullptr || item->m_type != CText::kPageText)
    {
        // Saved before Init, which already marks the edited item as deleted. An existing page text
        // needs only the page items saved above.
        task->SaveTrkBar (c.m_track, c.m_bar);
        task->SaveBar (c.m_bar);
    }
    CTextEditDlg dlg;
    dlg.Init (task, item, click);
    // the working copy is drawn live over its measure, page or track bar while the dialog is
    // open; the records are packed, so their pointer fields are set by name, never through a
    // pointer to them
    std::function<void (CScoreItem*)> setLive;
    switch (dlg.GetKind())
    {
        case CText::kSystemText:
        case CText::kRehearsalText:
            if (CBar* bar = s->GetBar (c.m_bar))
                setLive = [bar] (CScoreItem* item) { bar->m_pPendingItem = item; };
            break;
        case CText::kPageText:
            task->SetUpdateAll (true);
            if (CPage* page = s->GetPage (c.m_page))
                setLive = [page] (CScoreItem* item) { page->m_pOverlayItem = item; };
            break;
        default:
            if (CTrkBar* tb = s->GetTrkBar (c.m_track, c.m_bar))
                setLive = [tb] (CScoreItem* item) { tb->m_pPendingItem = item; };
            break;
    }
    if (setLive)
        setLive (dlg.GetCopy());
    // The score points into dlg's block while the copy is live. The guard is declared after dlg
    // and so runs before dlg is destroyed, clearing the pointer on any way out.
    const auto clearLive = juce::ScopeGuard { [&setLive] { if (setLive) setLive (nullptr); } };
    dlg.CreateControls();
    const juce::String title = TRANS (kTitles[dlg.GetKind()]);
    task->SetName (title);
    const int result = dlg.RunPointingAt (title, task->m_anchor);
    // Cleared by hand before the copy is added below, so that it is not both live and part of the
    // score.
    if (setLive)
        setLive (nullptr);
    if (result <= 0)
    {
        // Lifts the mark that Init put on the original, which brings it back.
        if (item != nullptr)
            item->m_flags = (uint8_t) (item->m_flags & ~CBarItem::kDeleted);
        s->RenumberRehearsalMarks (nullptr);
        return false;
    }
    // Takes in what changed last, before the record is read for storing.
    dlg.UpdateItem();
    CText* copy = dlg.GetCopy();
    // an emptied text goes, unless it is a rehearsal mark that shows a letter or number
    const bool numbered = dlg.GetKind() == CText::kRehearsalText
                          && (CTextEditDlg::gAppendBarNumber || CTextEditDlg::gAutoIncrement);
    if (dlg.m_field.getText().isEmpty() && ! numbered)
        copy->Delete (nullptr);
    switch (dlg.GetKind())
    {
        case CText::kSystemText:
        case CText::kRehearsalText:
            // held by the measure for all its staves
            copy->m_inConductor = 1;
            if (CBar* bar = s->GetBar (c.m_bar))
                bar->AddItem (copy);
            break;
        case CText::kPageText: s->AddPageItem (copy); break;
        default:
            if (CTrkBar* tb = s->GetTrkBar (c.m_track, c.m_bar))
            {
                tb->InsertItem (copy, false);
            }
            break;
    }
    // Runs after the copy has joined the score, so that a new mark is counted.
    s->RenumberRehearsalMarks (task);
    task->Update();
    return true;
}
