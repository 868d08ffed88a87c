#pragma once
#include "controls/CButton.h"

// A filter button of the mixer's info bar: "Tracks", "Groups", "Effects", or the two-part
// "MIDI" / "Audio" switch, which draws the mixer's mode.
class CMixerInfoBtn : public CButton
{
public:
    enum Kind { kTracks = 0, kGroups = 1, kEffects = 2, kMode = 3 };
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    int m_kind = kTracks;
};
