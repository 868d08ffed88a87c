#pragma once
#include "controls/CPane.h"

// The magnifier beside the library's search field: one search step per press, starting again
// from the top when no later item matches.
class CSearchCtrl : public CPane
{
public:
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool m_bPressed = false;
};
