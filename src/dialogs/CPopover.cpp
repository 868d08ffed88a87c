/*
 * Runs a pane modally inside a call-out box and returns the box's result. RunAt and RunBeside only
 * work out the area to point at, and RunPointingAt does the run.
 */
#include "dialogs/CPopover.h"
#include "controls/CCallOutBox.h"

int CPopover::RunAt (const juce::String& title, juce::Point<int> screenPoint)
{
    return RunPointingAt (title, { screenPoint.x, screenPoint.y, 10, 10 });
}

int CPopover::RunBeside (juce::Component* anchor, const juce::String& title)
{
    const juce::Rectangle<int> area = anchor != nullptr ? anchor->getScreenBounds() : juce::Rectangle<int> (0, 0, 10, 10);
    return RunPointingAt (title, area);
}

int CPopover::RunPointingAt (const juce::String& title, juce::Rectangle<int> area)
{
    // The box lives on the stack, so m_pCallOut is valid only during Run and is cleared before
    // returning.
    CCallOutBox box (*this, area, nullptr, title);
    m_pCallOut = &box;
    box.m_bCloseOnOutsideClick = m_bCloseOnClickOutside;
    const int result = box.Run();
    if (result == -1)
        OnCancel();
    m_pCallOut = nullptr;
    return result;
}

void CPopover::EndRun (int code)
{
    if (auto* parent = getParentComponent(); parent != nullptr && parent->isCurrentlyModal())
        parent->exitModalState (code);
    // Recorded even when no modal parent was there to end.
    m_endResult = code;
}

void CPopover::mouseDown (const juce::MouseEvent&)
{
    const auto p = getScreenPosition();
    m_pressPos[0] = p.x;
    m_pressPos[1] = p.y;
}

void CPopover::mouseDrag (const juce::MouseEvent& e)
{
    if (m_pCallOut == nullptr)
        return;
    const auto d = e.getOffsetFromDragStart();
    // Measured from the position at the press, so steps don't add up: pressed at (300, 200) and
    // dragged by (15, -5), the area moves to (315, 175).
    const auto moved = getScreenBounds().withPosition (m_pressPos[0] + d.x, m_pressPos[1] + d.y - 20);
    m_pCallOut->updatePosition ({}, moved);
}
