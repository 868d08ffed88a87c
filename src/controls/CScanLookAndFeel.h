#pragma once
#include "controls/CLookAndFeel.h"

// The plug-in manager's look: its buttons are the program's flat tool buttons with the text in
// the face.
class CScanLookAndFeel : public CLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};
