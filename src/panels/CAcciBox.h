#pragma once
#include "controls/CCheckBox.h"

// A check box of the Show page whose caption mixes text and accidentals: "6# to 6b Enharmonic"
// (show flag 9) or "7# to 5b Enharmonic" (show flag 10).
class CAcciBox : public CCheckBox
{
public:
    void paint (juce::Graphics& g) override;
    int32_t m_flag = 9;
};
