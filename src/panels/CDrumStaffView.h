#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The scroller of the Drum Map page's staff, with a sunken bevel around it.
class CDrumStaffView : public juce::Viewport
{
public:
    void paint (juce::Graphics& g) override;
};
