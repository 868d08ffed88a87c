/*
 * Turns hand-tool drags into wheel events and refreshes what depends on the scroll position. A
 * drag begins by setting the origin; each step then goes through the inherited wheel handler, and
 * the scrolling that results comes back through visibleAreaChanged, which updates the rulers.
 */
#include "views/CScoreViewPort.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "score/CScore.h"
#include "views/CMainView.h"

CScoreViewPort* gScoreViewPort = nullptr;

namespace
{
constexpr float kHandDivisor = 225.0f; // pixels of hand movement per wheel unit
} // namespace

CScoreViewPort::CScoreViewPort() { setName ({}); }

void CScoreViewPort::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (gMainView == nullptr || gActiveScore == nullptr)
        return;
    if (m_pScore != nullptr && m_pScore->IsScrollMode() && gFlags[kFlagMixerShown] == 0)
        gMainView->UpdateLinearEdge();
    gMainView->RepaintRulers();
}

void CScoreViewPort::DragScroll (const juce::MouseEvent& e)
{
    // Measured against the viewport, which stays still; relative to the scrolled content, the
    // scrolling itself would shift the coordinates.
    const juce::Point<int> p = e.getEventRelativeTo (this).getPosition();
    if (p == m_last)
        return;
    juce::MouseWheelDetails wheel;
    // A move of 45 pixels to the right gives 45 / 225 = 0.2; a positive delta moves the view back,
    // so the content follows the hand.
    wheel.deltaX = (float) (p.x - m_last.x) / kHandDivisor;
    wheel.deltaY = (float) (p.y - m_last.y) / kHandDivisor;
    wheel.isReversed = true;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    // the modifiers would make the viewport pass the wheel on
    const juce::MouseEvent plain = e.getEventRelativeTo (this);
    juce::MouseEvent unmodified (plain.source, plain.position, juce::ModifierKeys(), plain.pressure, plain.orientation,
                                 plain.rotation, plain.tiltX, plain.tiltY, plain.eventComponent, plain.originalComponent,
                                 plain.eventTime, plain.mouseDownPosition, plain.mouseDownTime,
                                 plain.getNumberOfClicks(), false);
    mouseWheelMove (unmodified, wheel);
    m_last = p;
}
