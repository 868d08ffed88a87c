#pragma once
#include "controls/CButton.h"

// The Tuning page's picture of the current track's strings: one line per string 24 pixels
// apart, a bar at the left and the tablature clef.
class CTabStaff : public CButton
{
public:
    void paint (juce::Graphics& g) override;
    // The clef's font height for a number of strings.
    static float ClefHeight (int strings);
};
