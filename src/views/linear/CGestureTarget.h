#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The two gesture operations of the scrolling views: a pinch (scale = new / old distance of two
// contacts; horizontal when they lie further apart horizontally) and a pan by a pixel delta. A
// component that mixes this in and overrides one consumes that gesture; the default hands it, in
// the parent's coordinates, to the nearest ancestor that carries the operations.
class CGestureTarget
{
public:
    virtual ~CGestureTarget() = default;
    virtual void OnMagnify (const juce::MouseEvent& e, float scale, bool horizontal);
    virtual void OnWheel (const juce::MouseEvent& e, float dx, float dy);

    // Delivers a gesture to `c` when it carries the operations, else to its nearest ancestor
    // that does; nothing when none does.
    static void SendMagnify (juce::Component* c, const juce::MouseEvent& e, float scale, bool horizontal);
    static void SendWheel (juce::Component* c, const juce::MouseEvent& e, float dx, float dy);
};
