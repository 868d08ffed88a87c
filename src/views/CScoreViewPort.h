#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The viewport of the page view. Scrolling repaints the rulers and moves the linear edge.
class CScoreViewPort : public juce::Viewport
{
public:
    CScoreViewPort();
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;
};

extern CScoreViewPort* gScoreViewPort; // the main view's, null without a main view
