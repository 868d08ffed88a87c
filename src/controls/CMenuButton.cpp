/*
 * Draws a menu button that fires on the press and turns wheel steps into command messages for its
 * parent, ended by a 0 once the wheel rests.
 */
#include "controls/CMenuButton.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

CMenuButton::CMenuButton()
{
    setName ("MenuButton");
    setTriggeredOnMouseDown (true);
    m_justification = 1;
}

void CMenuButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // The toggle goes on first, so whatever the base class runs on the press already finds it set.
    setToggleState (true, juce::dontSendNotification);
    CButton::mouseDown (e);
}

void CMenuButton::paint (juce::Graphics& g)
{
    g.setFont (CTheme::UIFont (14.0f, m_fontStyle));
    DrawMenuButton (g, getButtonText(), getLocalBounds(), m_bWantsFocus, isEnabled(), false, isDown(), IsMenuButton(),
                    juce::Justification::centredLeft);
}

void CMenuButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (auto* parent = getParentComponent())
        parent->postCommandMessage (wheel.deltaY > 0 ? -1 : 1);
    startTimer (kWheelCommitMs);
}

void CMenuButton::timerCallback() { EndWheel(); }

void CMenuButton::EndWheel()
{
    // The framework timer repeats until stopped; without this the parent would get a 0 every 250
    // ms.
    stopTimer();
    if (auto* parent = getParentComponent())
        parent->postCommandMessage (0);
}
