/*
 * Draws the track, a tick for each whole value and a glass pointer, all placed by
 * getPositionOfValue so that they line up.
 */
#include "dialogs/CTickSlider.h"

void CTickSlider::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    getLookAndFeel().drawLinearSliderBackground (g, 4, h - 18, w - 8, 8, (float) getPositionOfValue (getValue()),
                                                 0.0f, 0.0f, juce::Slider::LinearHorizontal, *this);
    g.setColour (juce::Colours::white);
    // Both ends count: a range of 1 to 4 gives four ticks.
    for (int v = (int) getMinimum(); v <= (int) getMaximum(); ++v)
    {
        const float x = (float) getPositionOfValue (v);
        g.drawLine (x, 0.0f, x, 6.0f, 1.0f);
    }
    // Without a V2-derived look-and-feel no pointer is drawn.
    if (auto* lf = dynamic_cast<juce::LookAndFeel_V2*> (&getLookAndFeel()))
        lf->drawGlassPointer (g, (float) getPositionOfValue (getValue()) - 8.0f, 8.0f, 16.0f, juce::Colours::silver, 1.0f, 3);
}
