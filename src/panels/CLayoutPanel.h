#pragma once
#include "controls/CPane.h"

// The score layout panel on the main view's right edge.
// A shell for now: an empty container that the main view opens, closes and slides; its
// pages come with the panel's own work.
class CLayoutPanel : public CPane
{
public:
    CLayoutPanel();
    void paint (juce::Graphics& g) override;
};
