#pragma once
#include "controls/CPane.h"

// The one-pixel marker of the play position in a lane or the track view body; its owner places
// and colours it.
class CPlayLine : public CPane
{
public:
    CPlayLine() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override { g.fillAll (m_colour); }
    // Shows the line in `owner` at the play position (bar, clock), or takes it away when bar
    // is -1 or the owner is hidden.
    void Place (juce::Component& owner, int bar, int clock);

    juce::Colour m_colour { 0xffff0000 };
};
