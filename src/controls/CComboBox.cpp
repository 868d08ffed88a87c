/*
 * Adjusts the JUCE combo box so that it hands the keyboard focus back, follows the theme and steps
 * with the wheel. Each wheel step restarts one timer, and when that runs out EndWheel refreshes
 * the shown text.
 */
#include "controls/CComboBox.h"
#include "controls/CTheme.h"

juce::Component::SafePointer<juce::Component> CComboBox::sFocusHome;

CComboBox::CComboBox()
{
    setWantsKeyboardFocus (false);
}

void CComboBox::ReturnFocus()
{
    if (auto* home = sFocusHome.getComponent())
        if (home->isShowing())
            home->grabKeyboardFocus();
}

void CComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this || wheel.deltaY == 0.0f)
        return;
    const int i = getSelectedItemIndex();
    // Wheel up moves towards the first item: from index 3 a positive deltaY selects 2. A step past
    // either end is dropped, without wrapping round.
    const int next = wheel.deltaY > 0 ? i - 1 : i + 1;
    if (next < 0 || next >= getNumItems())
        return;
    startTimer (kWheelCommitMs);
    setSelectedItemIndex (next, juce::sendNotificationAsync);
}

void CComboBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    // The base call can turn keyboard focus back on when it rebuilds the label, so it is cleared
    // again.
    setWantsKeyboardFocus (false);
}

void CComboBox::focusLost (juce::Component::FocusChangeType cause)
{
    juce::ComboBox::focusLost (cause);
    ReturnFocus();
}

void CComboBox::ThemeChanged()
{
    setColour (juce::ComboBox::textColourId,
               getComponentID().isNotEmpty() ? juce::Colour (0xFFEEEEEEu) : CTheme::Colour (40));
}

void CComboBox::timerCallback() { EndWheel(); }

void CComboBox::EndWheel()
{
    stopTimer();
    const int i = getSelectedItemIndex();
    // Clearing the selection first makes the next call a real change, so the text is set anew;
    // neither call notifies.
    setSelectedItemIndex (-1, juce::dontSendNotification);
    setSelectedItemIndex (i, juce::dontSendNotification);
}
