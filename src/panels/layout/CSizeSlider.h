#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The score-size slider of the page settings: "Score Size = 85%" below a horizontal slider
// with tick labels every 25.
class CSizeSlider : public juce::Slider
{
public:
    CSizeSlider();
    void paint (juce::Graphics& g) override;
    juce::String getTextFromValue (double value) override;
};
