#pragma once
#include "controls/CButton.h"

// A button showing one dynamic mark; a click (through its dialog) runs the dynamics chooser.
// Message thread.
class CDynamicBtn : public CButton
{
public:
    // Runs "Choose Dynamic" at the button's top centre: a mark sets m_index to its kind,
    // "None" sets -1, a dismissal keeps it. Returns m_index.
    int Choose();
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;

    int m_index = -1;          // kind 0-15 shown; -1 none
    bool m_bOfferNone = false; // the chooser offers "None"
};
