/*
 * Edits the main score's replacement symbols for the character codes 32 to 255. CFontMapView owns
 * the working entries, and its strip and preview reach them through plain pointers set in the
 * constructor. LoadFromScore fills the entries from the score's map; picks and deletions in the
 * strip and drags in the preview go back through StoreToScore, after which the score view is
 * repainted. SelectCode keeps the strip, the preview and the offset labels on the same code.
 */
#include "panels/layout/CFontMapView.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "controls/CTheme.h"
#include "dialogs/CPickSymbolDlg.h"
#include "drawing/SymbolTables.h"
#include "score/CScore.h"
#include "views/CScoreView.h"

int32_t gLastMapFont = 0;

namespace
{
void RepaintMapScore()
{
    if (gScoreView != nullptr)
        gScoreView->repaint();
}

// The strip uses scale 1.25 and the preview 2, so an entry of size 24 is drawn at 30 and at 48.
juce::Font MapEntryFont (const TFontMapEntry& e, float scale)
{
    return MakeFontFromIndex (gFontNames, e.fontIndex, 0, (float) e.fontSize * scale);
}

// made as a replacement's font is, so that a replacement by the music font at its own size
// covers the standard symbol exactly
juce::Font MapMusicFont (float scale)
{
    const TFontInfo music = ShownMusicFont();
    return MakeFontFromIndex (gFontNames, music.index, 0, (float) music.size * scale);
}

juce::String MapGlyphText (int code) { return juce::String::charToString ((juce::juce_wchar) code); }
} // namespace

// ---- the view

CFontMapView::CFontMapView()
{
    setName ("Font Map");
    m_titleBarHeight = 0;
    setBounds (8, 0, 284, 386);
    // The children borrow these pointers and own nothing. m_entries is a member array that never
    // moves, so the addresses stay valid for the life of the view.
    m_preview.m_pView = this;
    m_strip.m_pView = this;
    m_strip.m_pEntries = m_entries;
    m_strip.m_pPreview = &m_preview;
    // Entry 33 matches the initial m_selected of both panes.
    m_preview.m_pEntry = &m_entries[33];
    AddChildAt (&m_preview, 14, 10, 150, 150);
    AddButton (&m_clearBtn, this, { 180, 20, 90, 20 }, false, TRANS ("Clear All"));
    AddButton (&m_loadBtn, this, { 180, 44, 90, 20 }, false, TRANS ("Load") + "...");
    AddButton (&m_saveBtn, this, { 180, 68, 90, 20 }, false, TRANS ("Save As") + "...");
    const juce::Font font = CTheme::UIFont (14.0f);
    const juce::String xText = TRANS ("X Offset") + ":", yText = TRANS ("Y Offset") + ":";
    AddLabel (&m_xLabel, { 14, 170, juce::roundToInt (font.getStringWidthFloat (xText)) + 2, 16 }, false, xText, 1, &font);
    AddLabel (&m_yLabel, { 14, 190, juce::roundToInt (font.getStringWidthFloat (yText)) + 2, 16 }, false, yText, 1, &font);
    AddLabel (&m_xValue, { m_xLabel.getRight() + 4, 170, 26, 16 }, false, "0", 1);
    // Placed from the X label's right edge, not the Y label's, so that the two values line up.
    AddLabel (&m_yValue, { m_xLabel.getRight() + 4, 190, 26, 16 }, false, "0", 1);
    AddButton (&m_resetBtn, this, { m_xValue.getRight() + 10, 178, 80, 20 }, false, TRANS ("Reset"));
    // 224 codes of 50 pixels make a strip 11200 pixels wide. Its height of 140 fits the viewport's
    // 158 with the 12-pixel scroll bar taken off.
    m_strip.setSize ((CFontMapPane::kLast - CFontMapPane::kFirst + 1) * CFontMapPane::kCell, 140);
    // Passing false keeps the viewport from deleting the strip, which is a member of this view.
    m_viewport.setViewedComponent (&m_strip, false);
    m_viewport.setScrollBarsShown (false, true);
    m_viewport.setScrollBarThickness (12);
    m_viewport.setSingleStepSizes (CFontMapPane::kCell, CFontMapPane::kCell);
    m_viewport.getHorizontalScrollBar().setLookAndFeel (&m_scrollLookAndFeel);
    AddChildAt (&m_viewport, 16, 212, 250, 158);
}

// m_scrollLookAndFeel is declared after m_viewport and so is destroyed before it; the scroll bar
// has to let go of it first.
CFontMapView::~CFontMapView() { m_viewport.getHorizontalScrollBar().setLookAndFeel (nullptr); }

void CFontMapView::SetOffsetLabels (int x, int y)
{
    m_xValue.setText (juce::String (x), juce::dontSendNotification);
    m_yValue.setText (juce::String (y), juce::dontSendNotification);
}

// The one place that changes the selected code. Codes outside the strip are clamped, so 10 selects
// 32, and the preview's entry pointer moves along with the code.
void CFontMapView::SelectCode (int code)
{
    code = std::clamp (code, (int) CFontMapPane::kFirst, (int) CFontMapPane::kLast);
    m_strip.m_selected = code;
    m_preview.m_selected = code;
    m_preview.m_pEntry = &m_entries[code];
    SetOffsetLabels (m_entries[code].xOffset, m_entries[code].yOffset);
    m_strip.repaint();
    m_preview.repaint();
}

// The mask keeps the index inside the 256 entries.
void CFontMapView::ClearEntry (int code) { m_entries[code & 255] = TFontMapEntry {}; }

void CFontMapView::LoadFromScore()
{
    // Codes that find no match below must end up empty, so earlier working entries are wiped
    // first.
    for (auto& e : m_entries)
        e = TFontMapEntry {};
    CScore* s = gActiveScore;
    // A part has no map of its own here; its main score's map is used.
    CScore* main = s != nullptr && s->GetMainScore() != nullptr ? s->GetMainScore() : s;
    if (main != nullptr)
        for (int code = CFontMapPane::kFirst; code <= CFontMapPane::kLast; ++code)
        {
            // The score's map is keyed by symbol while the working copy is indexed by code, so
            // each code is translated before the search. A code that translates to 0 matches
            // nothing, and the first entry with the right symbol wins.
            const int symbol = LegacyCharToGlyph (code);
            for (const auto& e : main->m_fontMap)
                if (e.symbol == symbol && symbol != 0)
                {
                    m_entries[code] = e;
                    break;
                }
        }
    // Selecting again brings the labels and the preview in line with the newly loaded entries.
    SelectCode (33);
}

void CFontMapView::StoreToScore()
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    CScore* main = s->GetMainScore() != nullptr ? s->GetMainScore() : s;
    // Built from nothing each time, so an entry cleared in the working copy also disappears from
    // the score. Only entries with a replacement character are added.
    TFontMap map;
    for (int code = CFontMapPane::kFirst; code <= CFontMapPane::kLast; ++code)
        if (m_entries[code].fontChar != 0)
            map.add (m_entries[code]);
    main->m_fontMap = map;
    // the map is saved with the document
    main->m_bModified = true;
    main->m_bAutoSaveDirty = true;
}

void CFontMapView::buttonClicked (juce::Button* button)
{
    if (button == &m_clearBtn)
    {
        for (auto& e : m_entries)
            e = TFontMapEntry {};
        // Clear All carries on into the reset branch, which zeroes the labels and repaints both
        // panes.
        button = &m_resetBtn;
    }
    if (button == &m_resetBtn)
    {
        TFontMapEntry& e = m_entries[m_strip.m_selected];
        e.xOffset = e.yOffset = 0;
        m_preview.repaint();
        m_strip.repaint();
        SetOffsetLabels (0, 0);
    }
    else if (button == &m_loadBtn)
    {
        CScore* s = gActiveScore;
        if (s == nullptr)
            return;
        CScore* main = s->GetMainScore() != nullptr ? s->GetMainScore() : s;
        // a cancelled or failed load keeps the map the score has
        TFontMap loaded;
        // A single blank entry serves as a marker: if it is still all the map holds after
        // LoadFontMap, nothing was loaded and the score is left alone.
        loaded.add (TFontMapEntry {});
        LoadFontMap (loaded);
        if (loaded.size() == 1 && loaded[0].symbol == 0 && loaded[0].fontChar == 0)
            return;
        for (auto& e : loaded)
        {
            // Brings loaded values into the ranges the editor itself keeps, the same limits as in
            // a drag or a pick: an offset of 80 becomes 50 and a size of 200 becomes 127.
            e.xOffset = (int16_t) std::clamp<int> (e.xOffset, -50, 50);
            e.yOffset = (int16_t) std::clamp<int> (e.yOffset, -50, 50);
            e.fontSize = (uint16_t) std::min<int> (e.fontSize, 127);
        }
        main->m_fontMap = loaded;
        main->m_bModified = true;
        // Refills the working entries from the map just stored, so the strip and the preview show
        // it.
        LoadFromScore();
        RepaintMapScore();
    }
    else if (button == &m_saveBtn)
    {
        if (CScore* s = gActiveScore)
            SaveFontMap ((s->GetMainScore() != nullptr ? s->GetMainScore() : s)->m_fontMap);
    }
}

// ---- the strip

void CFontMapPane::paint (juce::Graphics& g)
{
    // c is the middle line between the two rows. At a height of 140 it is 70, which puts the
    // standard symbols' baseline at 112 and the replacements' at 52.
    const int h = getHeight(), c = h / 2;
    g.fillAll (juce::Colour (0xffe0e0e0));
    g.setColour (juce::Colours::grey);
    g.drawHorizontalLine (c, 0.0f, (float) getWidth());
    const juce::Font music = MapMusicFont (1.25f);
    const auto clip = g.getClipBounds();
    for (int i = kFirst; i <= kLast; ++i)
    {
        const int x = kCell * (i - kFirst);
        // Cells outside the clip area are skipped, so scrolling doesn't lay out text for all 224
        // codes.
        if (x + kCell < clip.getX() || x > clip.getRight())
            continue;
        g.setColour (juce::Colours::grey);
        g.drawVerticalLine (x, 0.0f, (float) h);
        if (i == m_selected)
        {
            g.setColour (CTheme::Colour (39));
            // Highlights only the upper half, where the replacement stands, and leaves the cell's
            // divider and the middle line uncovered.
            g.fillRect (x + 1, 1, 49, c - 1);
        }
        g.setColour (juce::Colours::darkgrey);
        g.setFont (music);
        g.drawSingleLineText (MapGlyphText (LegacyCharToGlyph (i)), x + 25, (int) (1.6 * c), juce::Justification::horizontallyCentred);
        const TFontMapEntry& e = m_pEntries[i];
        if (e.fontChar != 0)
        {
            g.setColour (i == m_selected ? CTheme::Colour (10) : juce::Colours::darkgrey);
            g.setFont (MapEntryFont (e, 1.25f));
            g.drawSingleLineText (MapGlyphText (e.fontChar), x + 25, (int) (0.75 * c), juce::Justification::horizontallyCentred);
        }
    }
}

void CFontMapPane::mouseDown (const juce::MouseEvent& e)
{
    // A click at x 130 falls in cell 2 and gives code 34; the clamp covers positions beyond the
    // ends of the strip.
    const int code = std::clamp (e.x / kCell + kFirst, (int) kFirst, (int) kLast);
    m_pView->SelectCode (code);
    // Without the focus, Delete would not reach keyPressed.
    grabKeyboardFocus();
    if (e.getNumberOfClicks() != 2)
        return;
    TFontMapEntry& entry = m_pEntries[code];
    TFontInfo font {};
    int glyph = 0;
    // A mapped code opens the dialog on its own font and character, with the music font's size
    // standing in for a size of 0. An unmapped code starts from its standard symbol in the font
    // last chosen, or in the music font if there is none.
    if (entry.fontChar != 0)
    {
        font.index = (int16_t) entry.fontIndex;
        font.size = (int16_t) (entry.fontSize != 0 ? entry.fontSize : ShownMusicFont().size);
        glyph = entry.fontChar;
    }
    else
    {
        if (gLastMapFont == 0)
            gLastMapFont = ShownMusicFont().index;
        font.index = (int16_t) gLastMapFont;
        font.size = ShownMusicFont().size;
        glyph = LegacyCharToGlyph (code);
    }
    if (! RunPickSymbolDlg (&font, &glyph, false))
        return;
    // Picking character 32, the space, removes the replacement and forgets the last chosen font.
    if (glyph == 32)
    {
        entry = TFontMapEntry {};
        gLastMapFont = 0;
    }
    else
    {
        // The symbol is the key by which LoadFromScore finds this entry again, so it has to come
        // from the same translation of the code.
        entry.symbol = (uint16_t) LegacyCharToGlyph (code);
        entry.fontIndex = (uint16_t) std::max<int> (0, font.index);
        entry.fontSize = (uint16_t) std::clamp<int> (font.size, 0, 127);
        entry.fontChar = (uint16_t) glyph;
        gLastMapFont = font.index;
    }
    m_pPreview->repaint();
    m_pView->StoreToScore();
    RepaintMapScore();
    repaint();
}

bool CFontMapPane::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        m_pView->ClearEntry (m_selected);
        m_pView->StoreToScore();
        RepaintMapScore();
        m_pPreview->repaint();
        repaint();
    }
    // Reports each key as handled, including those that do nothing here.
    return true;
}

// ---- the preview

void CFontCharPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffe0e0e0));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds());
    g.setColour (juce::Colours::grey);
    g.drawHorizontalLine (90, 0.0f, (float) getWidth());
    g.drawVerticalLine (50, 0.0f, (float) getHeight());
    g.setColour (juce::Colours::silver);
    g.setFont (MapMusicFont (2.0f));
    // The crossing of the grey lines at (50, 90) is the drawing origin of the standard symbol, and
    // the replacement's offsets count from it.
    g.drawSingleLineText (MapGlyphText (LegacyCharToGlyph (m_selected)), 50, 90);
    if (m_pEntry == nullptr || m_pEntry->fontChar == 0)
        return;
    // A missing size is written into the working entry itself, since MapEntryFont would otherwise
    // make a font of height 0.
    if (m_pEntry->fontSize == 0)
        m_pEntry->fontSize = (uint16_t) std::max<int> (0, ShownMusicFont().size);
    g.setColour (juce::Colours::black);
    g.setFont (MapEntryFont (*m_pEntry, 2.0f));
    // Offsets count double to match the font scale, and a positive y offset moves up: offsets 3
    // and 4 draw at (56, 82).
    g.drawSingleLineText (MapGlyphText (m_pEntry->fontChar), 50 + 2 * m_pEntry->xOffset, 90 - 2 * m_pEntry->yOffset);
}

void CFontCharPane::mouseDown (const juce::MouseEvent& e)
{
    m_lastMouse[0] = e.x;
    m_lastMouse[1] = e.y;
}

void CFontCharPane::mouseDrag (const juce::MouseEvent& e)
{
    if (m_pEntry == nullptr)
        return;
    // Adds the movement since the last mouse event and keeps the result within 50 either way: an
    // offset of 48 dragged 5 pixels to the right stops at 50.
    m_pEntry->xOffset = (int16_t) std::clamp (m_pEntry->xOffset + (e.x - m_lastMouse[0]), -50, 50);
    m_pEntry->yOffset = (int16_t) std::clamp (m_pEntry->yOffset - (e.y - m_lastMouse[1]), -50, 50);
    // The next drag event measures from here; otherwise the same movement would be added again.
    m_lastMouse[0] = e.x;
    m_lastMouse[1] = e.y;
    m_pView->SetOffsetLabels (m_pEntry->xOffset, m_pEntry->yOffset);
    // the score follows the drag, so the symbol moves on the page as it moves here; an
    // empty entry is not in the score's map
    if (m_pEntry->fontChar != 0)
    {
        m_pView->StoreToScore();
        RepaintMapScore();
    }
    repaint();
}

// ---- the viewport

void CFontViewPort::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffeeeeee));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds());
}

bool CFontViewPort::keyPressed (const juce::KeyPress& key)
{
    // Passes keys on to the strip, so Delete also works while the viewport has the focus.
    if (auto* strip = dynamic_cast<CFontMapPane*> (getViewedComponent()))
        return strip->keyPressed (key);
    return true;
}
