/*
 * Sorts presses into two paths that share the state of gTouchTracker. While m_touches holds
 * contacts, drags update their positions and exactly two of them send pinch scales. With none
 * held, a quick drag becomes a pan and its release may send a fling. MouseDown must come first,
 * since it sets the position and time the later calls measure from.
 */
#include "views/linear/TTouchTracker.h"
#include "views/linear/CGestureTarget.h"
#include <cmath>

TTouchTracker gTouchTracker;

namespace
{
int FindTouch (const juce::Array<TTouchPoint>& touches, int source)
{
    for (int i = 0; i < touches.size(); ++i)
        if (touches[i].source == source)
            return i;
    return -1;
}

float TouchDistance (const TTouchPoint& a, const TTouchPoint& b)
{
    return std::hypot ((float) (a.x - b.x), (float) (a.y - b.y));
}
}

bool TTouchTracker::MouseDown (const juce::MouseEvent& e, juce::Component*)
{
    m_bPanning = false;
    m_lastPos = e.getScreenPosition();
    m_pressTime = m_clock();
    // A plain mouse press is left to the caller, but one made while contacts are held joins them.
    if (m_touches.isEmpty() && ! e.source.isTouch())
        return false;
    const int source = e.source.getIndex();
    if (FindTouch (m_touches, source) >= 0)
        return true;
    m_touches.add ({ source, m_lastPos.x, m_lastPos.y });
    if (m_touches.size() == 2)
        m_pinchDistance = (float) (int) TouchDistance (m_touches[0], m_touches[1]);
    return true;
}

bool TTouchTracker::MouseDrag (const juce::MouseEvent& e, juce::Component* target)
{
    const auto p = e.getScreenPosition();
    if (m_touches.isEmpty())
    {
        // Once a pan has begun it outlasts this window, until the release or the next press.
        if (e.getLengthOfMousePress() == 0 && m_clock() - m_pressTime < kPanWindowMs)
            m_bPanning = true;
        if (m_bPanning)
        {
            const auto d = p - m_lastPos;
            if (d.x != 0 || d.y != 0)
            {
                // Moving m_lastPos makes each event send only its own step, doubled: 4 pixels
                // right sends 8.
                m_lastPos = p;
                CGestureTarget::SendWheel (target, e, 2.0f * (float) d.x, 2.0f * (float) d.y);
            }
        }
        return m_bPanning;
    }
    const int i = FindTouch (m_touches, e.source.getIndex());
    if (i < 0)
        return true;
    m_touches.getReference (i).x = p.x;
    m_touches.getReference (i).y = p.y;
    if (m_touches.size() == 2)
    {
        const auto& a = m_touches.getReference (0);
        const auto& b = m_touches.getReference (1);
        const float distance = TouchDistance (a, b);
        const float old = m_pinchDistance;
        m_pinchDistance = (float) (int) distance;
        // The new distance is already stored, so the next drag has a base to scale from.
        if (old <= 0.0f) // two contacts on one pixel: nothing to scale from
            return true;
        const juce::Point<int> mid ((a.x + b.x) / 2, (a.y + b.y) / 2);
        const auto local = e.eventComponent != nullptr ? e.eventComponent->getLocalPoint (nullptr, mid) : mid;
        // Contacts going from 100 to 150 pixels apart send 1.5. The zoom is horizontal only when
        // the x gap is the larger; equal gaps count as vertical.
        CGestureTarget::SendMagnify (target, e.withNewPosition (local), distance / old, std::abs (a.y - b.y) < std::abs (a.x - b.x));
    }
    return true;
}

bool TTouchTracker::MouseUp (const juce::MouseEvent& e, juce::Component* target)
{
    // Read before the removal, so the release of the last contact is still consumed.
    const bool tracked = ! m_touches.isEmpty();
    const int source = e.source.getIndex();
    m_touches.removeIf ([source] (const TTouchPoint& t) { return t.source == source; });
    const bool answer = tracked || m_bPanning;
    if (m_bPanning)
    {
        m_bPanning = false;
        // Covers only the movement since the last pan step, not the whole press.
        const auto d = e.getScreenPosition() - m_lastPos;
        const int64_t t = m_clock() - m_pressTime;
        if (std::hypot ((float) d.x, (float) d.y) > (float) kFlingMinPixels && t < kFlingMs)
        {
            float dx = (float) d.x, dy = (float) d.y;
            // Lifts the larger axis to at least 50 with its sign kept; the other stays as it is.
            auto raise = [] (float& v) { if (std::abs (v) < (float) kFlingMinDelta) v = v < 0 ? -(float) kFlingMinDelta : (float) kFlingMinDelta; };
            if (std::abs (dx) >= std::abs (dy))
                raise (dx);
            else
                raise (dy);
            // Scales to a one-second rate: (20, 5) after 100 ms is raised to (50, 5), then sent as
            // (500, 50).
            const float f = 1000.0f / (float) std::max<int64_t> (t, kShortestFlingMs);
            CGestureTarget::SendWheel (target, e, dx * f, dy * f);
        }
    }
    return answer;
}
