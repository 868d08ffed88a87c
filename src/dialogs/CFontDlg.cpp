/*
 * Fills three lists from a font record, previews the current choice and writes it back only when
 * the user confirms. ChooseFont drives it: BuildControls copies the record into m_result, the
 * modal run lets keys, clicks and painting refresh that copy through ReadChoice, and a result of 1
 * sends the copy to the caller. The lists never take the keyboard focus, so keys arrive at the
 * dialog, which passes on what it does not use itself.
 */
#include "dialogs/CFontDlg.h"
#include "app/FontSizes.h"
#include "controls/CTheme.h"

const int gFontSizes[CFontDlg::kNumSizes] = { 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 36, 48, 72 };

namespace
{
const char* const kFontStyleNames[4] = { "Regular", "Bold", "Italic", "Bold Italic" };

// A row outside the list clears the selection, so callers can pass an indexOf result of -1 as it
// is.
void SelectListRow (CListBox& list, int row)
{
    if (juce::isPositiveAndBelow (row, list.getNumRows()))
    {
        list.selectRow (row, false, true);
        list.scrollToEnsureRowIsOnscreen (row);
    }
    else
        list.deselectAllRows();
}

// The size typed or chosen: a whole number the dialogs offer (what a file can store), else -1.
int ParseFontSize (const juce::String& text)
{
    const juce::String t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 5)
        return -1;
    // At most five digits get here, so the conversion cannot overflow an int.
    const int v = t.getIntValue();
    return v >= kMinFontSize && v <= kMaxFontSize ? v : -1;
}
} // namespace

CFontDlg::CFontDlg() : CDialog ({}) {}

CFontDlg::~CFontDlg()
{
    // JUCE components only point at their look-and-feel, so the lists let go of the inherited one
    // before they are destroyed.
    for (CListBox* list : { &m_fontList, &m_styleList, &m_sizeList })
        list->setLookAndFeel (nullptr);
}

void CFontDlg::BuildControls (const TFontInfo& font)
{
    // The copy comes first because ReadChoice leaves a field as it is when its list gives no
    // usable answer.
    m_result = font;
    SetDialogSize (500, 316);
    CreateControls();

    // The typeface rows are the font-name table itself: a row then always means the same
    // index, and the installed fonts are not listed again for every opening.
    AddChildAt (&m_fontList, 10, 40, 200, 150);
    m_fontList.AttachLabel();
    m_fontList.setLookAndFeel (&m_scrollLF);
    for (const auto& name : gFontNames)
        m_fontList.AddItem (name, 0);
    SelectListRow (m_fontList, font.index);

    AddChildAt (&m_styleList, 220, 40, 120, 150);
    m_styleList.AttachLabel();
    m_styleList.setLookAndFeel (&m_scrollLF);
    for (const char* s : kFontStyleNames)
        m_styleList.AddItem (TRANS (s), 0);
    SelectListRow (m_styleList, font.style & 3);

    AddChildAt (&m_sizeList, 350, 40, 60, 150);
    m_sizeList.AttachLabel();
    m_sizeList.setLookAndFeel (&m_scrollLF);
    m_sizeList.m_editLabel.setEditable (true, true, false);
    for (int s : gFontSizes)
        m_sizeList.AddItem (juce::String (s), 0);
    // The edit field shows the size even when the list lacks it: 13 is displayed while no row is
    // selected.
    m_sizeList.m_editLabel.setText (juce::String (font.size), juce::dontSendNotification);
    SelectListRow (m_sizeList, m_sizeList.m_texts.indexOf (juce::String (font.size)));
    // The dialog takes the keys first: Return and Escape end it, the rest goes to the typeface
    // list (arrows, pages) or picks a typeface by its first letter.
    for (CListBox* list : { &m_fontList, &m_styleList, &m_sizeList })
        list->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (true);
    m_focusOnOpen = this;
    // These are the values passed to EndDialog here: -1 for Escape, 0 for Cancel and 1 for a
    // confirmed choice.
    m_results = { -1, 0, 1 };
    startTimer (100);
}

void CFontDlg::ReadChoice()
{
    const int row = m_fontList.getSelectedRow();
    if (juce::isPositiveAndBelow (row, gFontNames.size()))
        m_result.index = (int16_t) row;
    const int size = ParseFontSize (m_sizeList.m_editLabel.getText());
    if (size > 0)
        m_result.size = (int16_t) size;
    const int style = m_styleList.getSelectedRow();
    // Only the two low bits, bold and italic, are replaced; the others survive. A style of 6 with
    // row 1 chosen gives (6 & ~3) | 1 = 5.
    if (juce::isPositiveAndBelow (style, 4))
        m_result.style = (uint8_t) ((m_result.style & ~3) | style);
}

void CFontDlg::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (15.0f));
    const std::pair<CListBox*, const char*> captions[3] = { { &m_fontList, "Font" }, { &m_styleList, "Style" },
                                                            { &m_sizeList, "Size" } };
    for (const auto& [list, caption] : captions)
        g.drawSingleLineText (TRANS (caption) + ":", list->getX(), list->getY() - 24);
    // Reading the lists while painting keeps the preview in step with them at every repaint. It
    // changes only m_result, not the caller's record.
    ReadChoice();

    const juce::Rectangle<float> box ((float) m_fontList.getX(), (float) m_fontList.getBottom() + 10.0f,
                                      (float) (m_sizeList.getRight() - m_fontList.getX()), 90.0f);
    g.setColour (CTheme::Colour (22));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colours::darkgrey);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (MakeFont (gFontNames, m_result));
    g.drawText ("Music", box.translated (4.0f, 0.0f), juce::Justification::centred, true);
}

bool CFontDlg::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        EndDialog (-1);
        return true;
    }
    // The choice is read before the dialog ends, so a size still being typed counts if it parses.
    if (code == juce::KeyPress::returnKey || code == 0x50003)
    {
        ReadChoice();
        EndDialog (1);
        return true;
    }
    // The typeface list gets the key before the letter search, so its navigation keys are not
    // taken for letters.
    if (m_fontList.keyPressed (key))
        return true;
    const juce::juce_wchar c = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());
    // Control characters and the space are skipped. The search starts at the top each time, so
    // repeating a letter selects the same first match again.
    if (c > ' ')
        for (int i = 0; i < gFontNames.size(); ++i)
            if (gFontNames[i][0] == c)
            {
                SelectListRow (m_fontList, i);
                repaint();
                break;
            }
    // Unmatched keys are reported as used too, so they go no further than this dialog.
    return true;
}

void CFontDlg::buttonClicked (juce::Button* b)
{
    if (b == &m_doneBtn)
    {
        ReadChoice();
        EndDialog (1);
    }
    else if (b == &m_cancelBtn)
        EndDialog (0);
}

bool ChooseFont (TFontInfo& info)
{
    CFontDlg dlg;
    dlg.BuildControls (info);
    if (dlg.RunModal (TRANS ("Choose Font")) != 1)
        return false;
    dlg.ReadChoice();
    // Just index, size and style are copied back; -1 from Escape and 0 from Cancel have already
    // returned with the record untouched.
    info.index = dlg.m_result.index;
    info.size = dlg.m_result.size;
    info.style = dlg.m_result.style;
    return true;
}
