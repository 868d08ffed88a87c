#pragma once
#include "controls/CDragRect.h"

// The yellow outline that follows the mouse while a track row is dragged: it keeps to the
// limit rectangle's x and stays inside it vertically.
class CDragTrack : public CDragRect
{
public:
    CDragTrack() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override;
    void CheckDragBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
};
