#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include "controls/CColorListener.h"

// The program's drop-down list: follows the theme, never keeps the keyboard focus (it goes
// back to the main view), and steps through its items with the wheel, one asynchronous
// change per step; the shown text is refreshed 250 ms after the last step.
class CComboBox : public juce::ComboBox, public CColorListener, public juce::Timer
{
public:
    CComboBox();

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void lookAndFeelChanged() override;
    void focusLost (juce::Component::FocusChangeType cause) override;
    void ThemeChanged() override;
    void timerCallback() override;
    virtual void EndWheel();

    static constexpr int kWheelCommitMs = 250;
    int32_t m_bankWords[128] = {}; // patch word of the k-th listed bank (filled by FillBankCombo)

    // The component that takes the keyboard focus back from combo boxes (the main view).
    static juce::Component::SafePointer<juce::Component> sFocusHome;
    static void ReturnFocus();
};
