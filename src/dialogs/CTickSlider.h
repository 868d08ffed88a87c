#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The note filter's position slider: a track with a tick per value and a silver pointer.
class CTickSlider : public juce::Slider
{
public:
    void paint (juce::Graphics& g) override;
};
