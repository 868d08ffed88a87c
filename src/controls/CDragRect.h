#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A rectangle the user drags within limits; subclasses adjust the proposed bounds in
// CheckDragBounds.
class CDragRect : public juce::Component, public juce::ComponentBoundsConstrainer
{
public:
    virtual void CheckDragBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                  const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                  bool isStretchingBottom, bool isStretchingRight)
    {
    }
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override
    {
        CheckDragBounds (bounds, previous, limits, isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);
    }

    // Called for every drag event of a gesture: places the rectangle relative to the first press.
    void DragTo (const juce::MouseEvent& e, const juce::Rectangle<int>& limits)
    {
        m_limits = limits;
        m_dragger.startDraggingComponent (this, e);
        m_dragger.dragComponent (this, e, this);
    }

    juce::ComponentDragger m_dragger;
    juce::Rectangle<int> m_limits;
};
