#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The file browser's go-up button of the main look-and-feel: lit while the browser shows a
// folder (brighter under the mouse), otherwise dim.
class CBrowserArrowBtn : public juce::Button
{
public:
    CBrowserArrowBtn() : juce::Button ({}) {}
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
};
