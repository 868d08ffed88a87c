/*
 * Paints the word MIDI on a rounded plate; only the toggle state changes its colours, as the hover
 * and pressed arguments are ignored.
 */
#include "panels/CKBBtn.h"

void CKBBtn::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const auto bounds = getLocalBounds().toFloat();
    const float h = bounds.getHeight();
    // Both x values are 0, so the gradient runs straight down and ends 4 pixels above the bottom:
    // at y 20 for a height of 24.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, on ? juce::Colours::green : juce::Colours::grey,
                                             0.0f, h - 4.0f, false));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 3.0f);
    g.setColour (juce::Colours::darkgrey.withAlpha (0.2f));
    g.drawRoundedRectangle (bounds.reduced (0.75f), 3.0f, 1.5f);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.setColour (on ? juce::Colours::black : juce::Colours::grey.withAlpha (0.5f));
    g.drawText ("MIDI", getLocalBounds(), juce::Justification::centred, false);
}
