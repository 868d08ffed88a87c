/*
 * Shows the staff line positions as rows and flips a row's bit in m_lineMap on a click. Painting
 * and toggling use the same mask, 0x8000 shifted right by the row number.
 */
#include "dialogs/CLineMapStaffBox.h"
#include "controls/CTheme.h"

int CLineMapStaffBox::RowAt (juce::Point<int> p) const
{
    // Each row's area is widened by a pixel; where two overlap, the lower row number wins. The -1
    // for a miss is dropped by ToggleRow.
    for (int i = 0; i < kRows; ++i)
        if (RowRect (i).expanded (1).contains (p))
            return i;
    return -1;
}

void CLineMapStaffBox::ToggleRow (int row)
{
    if (row < 0 || row >= kRows)
        return;
    // Row 5 is 0x8000 >> 5 = 1024 and row 9 is 64, so a mask of 1984 (1024 + 512 + 256 + 128 + 64)
    // draws rows 5 to 9.
    m_lineMap = (uint16_t) (m_lineMap ^ (0x8000 >> row));
    repaint();
}

void CLineMapStaffBox::mouseDown (const juce::MouseEvent& e) { ToggleRow (RowAt (e.getPosition())); }

void CLineMapStaffBox::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colours::grey.withAlpha (0.2f));
    g.setColour (juce::Colours::grey);
    g.drawRect (getLocalBounds());
    int top = -1, bottom = -1;
    for (int i = 0; i < kRows; ++i)
    {
        const int y = 10 + 10 * i;
        if ((m_lineMap & (0x8000 >> i)) != 0)
        {
            g.setColour (juce::Colours::black);
            g.drawHorizontalLine (y, 20.0f, (float) (w - 32));
            top = top < 0 ? y : top;
            bottom = y;
        }
        else
        {
            g.setColour (i == 8 ? CTheme::Colour (15) : juce::Colours::grey.withAlpha (0.6f));
            g.drawRect (RowRect (i));
        }
    }
    if (top >= 0)
    {
        g.setColour (juce::Colours::black);
        // A single line would give a bar of no length, so the bar reaches 20 pixels to either side
        // of it.
        if (top == bottom)
            g.drawVerticalLine (20, (float) (top - 20), (float) (top + 20));
        else
            g.drawVerticalLine (20, (float) top, (float) bottom);
    }
    // arrows at the middle line
    const float mid = 90.0f;
    g.drawArrow ({ 4.0f, mid, 18.0f, mid }, 1.0f, 6.0f, 6.0f);
    g.drawArrow ({ (float) (w - 3), mid, (float) (w - 17), mid }, 1.0f, 6.0f, 6.0f);
}
