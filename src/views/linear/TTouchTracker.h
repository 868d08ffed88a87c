#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include <functional>

// Turns touch contacts and quick drags into pan, pinch and fling gestures for the scrolling
// views, delivered to the target's OnWheel and OnMagnify (CGestureTarget). Callers hand it their
// press, drag and release with the view that should scroll and treat an event as consumed when
// it answers true. Message thread only.
struct TTouchPoint
{
    int32_t source;
    int32_t x, y; // screen
};

class TTouchTracker
{
public:
    bool MouseDown (const juce::MouseEvent& e, juce::Component* target);
    bool MouseDrag (const juce::MouseEvent& e, juce::Component* target);
    bool MouseUp (const juce::MouseEvent& e, juce::Component* target);

    // Milliseconds on the clock the pan window and the fling limit are measured on.
    std::function<int64_t()> m_clock = [] { return (int64_t) juce::Time::getMillisecondCounter(); };

    bool m_bPanning = false;
    int64_t m_pressTime = 0;
    juce::Point<int> m_lastPos;
    float m_pinchDistance = 0.0f;
    juce::Array<TTouchPoint> m_touches;

    static constexpr int kPanWindowMs = 150, kFlingMs = 500, kFlingMinPixels = 10, kFlingMinDelta = 50;
    // A release in the press's own millisecond counts as this long, so the fling stays bounded.
    static constexpr int kShortestFlingMs = 10;
};

extern TTouchTracker gTouchTracker;
