/*
 * Paints a 2-pixel gradient bevel along the viewport's own bounds.
 */
#include "panels/CDrumStaffView.h"

void CDrumStaffView::paint (juce::Graphics& g)
{
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, getWidth(), getHeight(), 2, juce::Colours::black, juce::Colours::white, true, true);
}
