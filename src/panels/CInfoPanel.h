#pragma once
#include "controls/CPane.h"

// The inspector on the main view's right edge: the selected item's and track's settings.
// A shell for now: an empty container that the main view opens, closes and slides; its
// pages come with the panel's own work.
class CInfoPanel : public CPane
{
public:
    CInfoPanel();
    void paint (juce::Graphics& g) override;
};
