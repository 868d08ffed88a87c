#include "views/CRuler.h"
#include "controls/CTheme.h"

CRuler::CRuler (bool horizontal) : m_bHorizontal (horizontal) { setInterceptsMouseClicks (false, false); }

void CRuler::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (38));
    if (m_mark < 0)
        return;
    g.setColour (juce::Colours::red);
    if (m_bHorizontal)
        g.drawVerticalLine (m_mark, 0.0f, (float) getHeight());
    else
        g.drawHorizontalLine (m_mark, 0.0f, (float) getWidth());
}

void CRuler::SetMark (int pos)
{
    if (pos == m_mark)
        return;
    m_mark = pos;
    repaint();
}
