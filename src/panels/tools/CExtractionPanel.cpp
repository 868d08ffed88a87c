/*
 * Offers eight fixed words in a grid and publishes the chosen one through gExtractionWord and
 * gExtractionKind. A press also builds the expression that a following drag carries. Cells and
 * kinds are numbered differently, because two words share a kind.
 */
#include "panels/tools/CExtractionPanel.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"
#include "panels/tools/ToolCells.h"

// The order is tied to KindOfCell and CellOfKind; moving a word means changing both.
const juce::String gExtractionTexts[CExtractionPanel::kNumWords] = { "divisi", "unison", "tutti", "solo",
                                                                     "a1",     "a2",     "a3",    "a4" };

CExtractionPanel::CExtractionPanel()
{
    m_title = TRANS ("Part Extraction Text");
    setSize (232, 118);
}

// From cell 2 on the kind lags by one: "unison" (1) and "tutti" (2) both give 1, "solo" (3) gives
// 2 and "a4" (7) gives 6. The cell must already be checked, as a bad one is not caught.
int CExtractionPanel::KindOfCell (int cell) { return cell < 2 ? cell : cell - 1; }

// Kind 1 comes back as "unison", so "tutti" does not survive a round trip.
int CExtractionPanel::CellOfKind (int kind)
{
    static constexpr int kCells[7] = { 0, 1, 3, 4, 5, 6, 7 };
    return juce::isPositiveAndBelow (kind, 7) ? kCells[kind] : -1;
}

juce::Rectangle<int> CExtractionPanel::CellRect (int i) const
{
    return { (getWidth() - 3 * m_colWidth) / 2 + (i % 3) * m_colWidth, (i / 3) * m_rowHeight + 30, m_colWidth, m_rowHeight };
}

int CExtractionPanel::CellAt (juce::Point<int> p) const
{
    for (int i = 0; i < kNumWords; ++i)
        if (CellRect (i).contains (p))
            return i;
    return -1;
}

void CExtractionPanel::SetSelection (int cell)
{
    if (! juce::isPositiveAndBelow (cell, kNumWords))
        return;
    m_selection = cell;
    gExtractionWord = gExtractionTexts[cell];
    gExtractionKind = KindOfCell (cell);
    repaint();
}

void CExtractionPanel::resized()
{
    m_rowHeight = gPrefs.m_bLargeTools != 0 ? 24 : 20;
    m_colWidth = (getWidth() - 18) / 3;
}

void CExtractionPanel::paint (juce::Graphics& g)
{
    CSectionPane::paint (g);
    if (m_selection == -1)
    {
        m_selection = 0;
        gToolExtra = 0;
    }
    const juce::Font font = ToolCellFont (gPrefs.m_fonts[kFontBarText]);
    for (int i = 0; i < kNumWords; ++i)
    {
        const auto r = CellRect (i);
        PaintToolCell (g, r, i == m_selection, (float) r.getY() - 2.0f, (float) r.getY(), gExtractionTexts[i], font);
    }
    // The selection is at least 0 by now, so the index is valid.
    gExtractionWord = gExtractionTexts[m_selection];
}

void CExtractionPanel::mouseDown (const juce::MouseEvent& e)
{
    const int cell = CellAt (e.getPosition());
    if (cell < 0)
        return;
    m_selection = gToolExtra = cell;
    SelectTool (kTextToolSet);
    gToolExtra = cell;
    // Starts from a fresh definition so that nothing of the previously pressed word remains.
    m_dragDef = TExpressionDef();
    m_dragDef.SetName (gExtractionTexts[cell]); // cut to whole characters
    m_dragDef.unisonType = (uint8_t) KindOfCell (cell);
    // Read back from the definition, so the inserted and the dragged word are the same text.
    gExtractionWord = m_dragDef.GetName();
    gExtractionKind = KindOfCell (cell);
    repaint();
}

void CExtractionPanel::mouseDrag (const juce::MouseEvent& e)
{
    SaveModifierKeys (e.mods);
    // Starts on the first movement; IsDragging keeps later movements from starting it again.
    if (! IsDragging() && CellAt (e.getMouseDownPosition()) >= 0)
        StartExprDrag (*this, CellRect (CellAt (e.getMouseDownPosition())));
}

void CExtractionPanel::mouseUp (const juce::MouseEvent&) { EndExprDrag(); }
