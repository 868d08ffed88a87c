#pragma once
#include "controls/CPane.h"
#include "views/linear/CGestureTarget.h"

// The main view's middle area: the page area or the track view above the graphic view or
// mixer, with the splitter between them. The main view lays it out.
class CMiddleContainer : public CPane, public CGestureTarget
{
public:
    CMiddleContainer();
    void handleCommandMessage (int id) override;
    // Ctrl+wheel over the score zooms it by 5 % steps within 5..800 %.
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // Gestures go to the score view while it is the upper pane; otherwise they end here.
    void OnMagnify (const juce::MouseEvent& e, float scale, bool horizontal) override;
    void OnWheel (const juce::MouseEvent& e, float dx, float dy) override;
};
