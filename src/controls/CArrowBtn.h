#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The go-up button of file browsers: an upward arrow on a rounded face, the same in every
// state. The program's look-and-feel hands out a new one with an empty name.
class CArrowBtn : public juce::Button
{
public:
    CArrowBtn() : juce::Button ({}) {}
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
};
