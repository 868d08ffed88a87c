#pragma once
#include "controls/CPane.h"

// Three octaves of piano keys (MIDI notes 48-83) with a dot on each key the current chord
// symbol (gCurChordFrame) sounds. No input of its own. Message thread only.
class CCPKeyBoard : public CPane
{
public:
    void paint (juce::Graphics& g) override;
};
