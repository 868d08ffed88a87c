#include "controls/CEncPane.h"
#include "controls/CTheme.h"

void CEncPane::mouseEnter (const juce::MouseEvent&)
{
    m_bHighlighted = true;
    repaint();
}

void CEncPane::mouseExit (const juce::MouseEvent&)
{
    m_bHighlighted = false;
    repaint();
}

void CEncPane::paint (juce::Graphics& g)
{
    if (m_bHighlighted)
    {
        const auto c = CTheme::Colour (3);
        g.setGradientFill (juce::ColourGradient (c.withAlpha (0.4f), 0.0f, 0.0f, c, 0.0f, (float) getHeight(), false));
        g.fillAll();
    }
    // The enclosure shape itself is drawn by the text items' shared enclosure drawing,
    // which does not exist yet.
}
