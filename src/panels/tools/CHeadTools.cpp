/*
 * Leaves values below kFirstNumber to the base class and draws higher ones as centred text counted
 * from 0, so value 20 shows 2.
 */
#include "panels/tools/CHeadTools.h"

void CHeadTools::DrawToolImage (juce::Graphics& g, int x, int y, int cell)
{
    const int value = GetValue (cell);
    if (value < kFirstNumber)
    {
        CToolBox::DrawToolImage (g, x, y, cell);
        return;
    }
    const juce::String text (value - kFirstNumber);
    const int w = g.getCurrentFont().getStringWidth (text);
    g.drawSingleLineText (text, x + m_cellSize / 2 - w / 2, y + (int) (0.7f * (float) m_cellSize));
}
