#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The scroller around the inspector's voice table, edged left and right by two lines.
class CVoicePort : public juce::Viewport
{
public:
    void paint (juce::Graphics& g) override;
};
