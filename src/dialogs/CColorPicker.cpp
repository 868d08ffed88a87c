/*
 * Draws the palette as a grid and reports the index picked. paint stores the cell rectangles and
 * CellAt searches them, so presses match what was last drawn; m_colour holds the choice until
 * EndRun passes it on as index + 1.
 */
#include "dialogs/CColorPicker.h"
#include "drawing/CArtist.h"

int ClampColourIndex (int colour) { return juce::jlimit (0, CColorPicker::kNumColours - 1, colour); }

CColorPicker::CColorPicker (int colour, bool withCancel)
{
    m_colour = ClampColourIndex (colour);
    AddButton (&m_doneBtn, this, { 280, 34, 60, 21 }, true, TRANS ("Done"));
    if (withCancel)
        AddButton (&m_cancelBtn, this, { 280, 64, 60, 21 }, true, TRANS ("Cancel"));
}

void CColorPicker::paint (juce::Graphics& g)
{
    DrawBackground (g);
    g.setColour (gPalette[ClampColourIndex (m_colour)]);
    g.fillRect (10, 30, 256, 30);
    for (int i = 0; i < kNumColours; ++i)
    {
        // Cells are 17 wide but 16 apart, so neighbours share a border line. Colour 20 lies at x
        // 74, y 92.
        const juce::Rectangle<int> cell (10 + 16 * (i % 16), 76 + 16 * (i / 16), 17, 17);
        m_cellRects[i] = cell;
        g.setColour (gPalette[i]);
        g.fillRect (cell);
        g.setColour (juce::Colours::black);
        g.drawRect (cell, i == m_colour ? 3 : 1);
    }
}

int CColorPicker::CellAt (juce::Point<int> p) const
{
    for (int i = 0; i < kNumColours; ++i)
        if (m_cellRects[i].contains (p))
            return i;
    return -1;
}

void CColorPicker::mouseDown (const juce::MouseEvent& e)
{
    CPopover::mouseDown (e);
    const int cell = CellAt (e.getPosition());
    if (cell < 0)
        return;
    m_colour = cell;
    // The first press of a double click has already chosen the cell, so the second only has to end
    // the run.
    if (e.getNumberOfClicks() == 2)
        EndRun (m_colour + 1);
    else
        repaint();
}

void CColorPicker::buttonClicked (juce::Button* b)
{
    if (b == &m_doneBtn)
        EndRun (m_colour + 1);
    else if (b == &m_cancelBtn)
        EndRun (0);
}
