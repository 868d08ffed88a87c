#pragma once
#include "controls/CPane.h"

// The preview of the current chord symbol on the Settings and Font pages: as the Chords page
// preview, but with the spelling the symbol already holds. Message thread only.
class CChordBox1 : public CPane
{
public:
    void paint (juce::Graphics& g) override;
};
