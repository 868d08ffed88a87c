/*
 * Paints one menu icon cut from a shared strip, over a gradient while the mouse is on it.
 */
#include "panels/tools/CDrawMarkPane.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"

void CDrawMarkPane::paint (juce::Graphics& g)
{
    if (m_bHover)
    {
        const juce::Colour c = CTheme::Colour (3);
        g.setGradientFill (juce::ColourGradient (c.brighter (0.4f), 0.0f, 0.0f, c, 0.0f, (float) getHeight(), false));
        g.fillAll();
    }
    // Icons are 24 pixels wide: index 2 starts at x 48 and needs a strip at least 72 wide,
    // otherwise no icon is drawn.
    const juce::Image strip = GetResourceImage ("ArticulationTools24_png");
    if (! strip.isValid() || strip.getWidth() < 24 * (m_index + 1))
        return;
    g.setColour (juce::Colours::white);
    g.drawImage (strip.getClippedImage ({ 24 * m_index, 0, 24, 24 }), 4, 4, 24, 24, 0, 0, 24, 24, true);
}

void CDrawMarkPane::mouseEnter (const juce::MouseEvent&)
{
    m_bHover = true;
    repaint();
}

void CDrawMarkPane::mouseExit (const juce::MouseEvent&)
{
    m_bHover = false;
    repaint();
}
