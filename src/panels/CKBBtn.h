#pragma once
#include "controls/CImageBtn.h"

// The Chords page's "MIDI" toggle: on while played chords are recognised. Its owner flips the
// toggle state on each click. Message thread only.
class CKBBtn : public CImageBtn
{
public:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
};
