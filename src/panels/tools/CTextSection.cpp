/*
 * Draws the text types as rounded rows and turns a click into a choice of type. paint and RowAt
 * work from the same row constants, so the drawn and the clickable rows agree. A row's number is
 * also the text type passed to the page.
 */
#include "panels/tools/CTextSection.h"
#include "controls/CTheme.h"
#include "panels/CToolPanel.h"
#include "panels/tools/CTextPanel.h"

namespace
{
const char* const kRowCaptions[CTextSection::kRows] = { "Measure", "System", "Rehearsal", "Page", "Expression", "Part Extraction" };
} // namespace

CTextSection::CTextSection()
{
    m_title = TRANS ("Text Type");
    setSize (232, 170);
}

int CTextSection::RowAt (juce::Point<int> p) const
{
    if (p.x <= 9 || p.x >= getWidth() - 10)
        return -1;
    // At y = 50 the result is -1: row 0 covers 28 to 48 and row 1 starts at 53.
    for (int i = 0; i < kRows; ++i)
        if (p.y >= kFirstRowY + kRowStep * i && p.y < kFirstRowY + kRowStep * i + kRowHeight)
            return i;
    return -1;
}

void CTextSection::paint (juce::Graphics& g)
{
    CSectionPane::paint (g);
    const juce::Colour shade = CTheme::Colour (3);
    for (int i = 0; i < kRows; ++i)
    {
        const int y = kFirstRowY + kRowStep * i;
        const juce::Rectangle<float> r (10.0f, (float) y, (float) (getWidth() - 20), (float) kRowHeight);
        // The gradient is given in section coordinates, so its ends move with the row: 51 to 68
        // for row 1.
        if (i == m_selRow)
            g.setGradientFill (juce::ColourGradient (shade, 0.0f, (float) (26 + kRowStep * i), shade.withAlpha (0.4f), 0.0f,
                                                     (float) (43 + kRowStep * i), false));
        else
            g.setColour (CTheme::Colour (16));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (CTheme::Colour (17));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        g.setColour (CTheme::Colour (i == m_selRow ? 4 : 15));
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        g.drawFittedText (TRANS (kRowCaptions[i]), 14, 27 + kRowStep * i, getWidth() - 28, kRowHeight,
                          juce::Justification::centredLeft, 1, 0.7f);
    }
}

void CTextSection::mouseDown (const juce::MouseEvent& e)
{
    const int row = RowAt (e.getPosition());
    if (row < 0)
        return;
    m_selRow = row;
    // The page publishes the type first, so it is already in gTool when SelectTool switches the
    // tool set.
    if (auto* page = dynamic_cast<CTextPanel*> (getParentComponent()))
        page->SetTextType (row);
    SelectTool (kTextToolSet);
}
