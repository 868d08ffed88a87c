/*
 * Frames a path editor with a bevel and a 20-pixel gradient header, and sizes the editor to the
 * space left.
 */
#include "dialogs/CSPathWrapper.h"

CSPathWrapper::CSPathWrapper() { addAndMakeVisible (m_path); }

void CSPathWrapper::paint (juce::Graphics& g)
{
    const int w = getWidth();
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, w, getHeight(), 2, juce::Colours::darkgrey, juce::Colours::white, true, true);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::grey, 0.0f, 20.0f, false));
    // Starting at y 0, the strip covers the outer bevel's top edge but leaves its 2-pixel sides.
    g.fillRect (2, 0, w - 4, 20);
    juce::LookAndFeel_V2::drawBevel (g, 2, 0, w - 4, 20, 3, juce::Colours::grey, juce::Colours::white, true, true);
}

// Below the header strip, inside the bevel.
void CSPathWrapper::resized() { m_path.setBounds (2, 20, std::max (0, getWidth() - 4), std::max (0, getHeight() - 22)); }
