#pragma once
#include "controls/CMenuButton.h"

// The voice menu button: its caption is "All" or "Voice" and the cursor's voice number.
class CVoiceMenuPane : public CMenuButton
{
public:
    void paint (juce::Graphics& g) override;
};
