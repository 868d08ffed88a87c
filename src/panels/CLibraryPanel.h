#pragma once
#include "controls/CPane.h"

// The library panel on the main view's left edge: instruments, scores and styles.
// A shell for now: an empty container that the main view opens, closes and slides; its
// pages come with the panel's own work.
class CLibraryPanel : public CPane
{
public:
    CLibraryPanel();
    void paint (juce::Graphics& g) override;
};
