#pragma once
#include <cstdint>
#include "controls/CButton.h"

// A button that opens its owner's menu on mouse-down; the wheel posts command messages to
// the parent: -1 (up) or +1 per step, then 0 to commit 250 ms after the last step.
class CMenuButton : public CButton, public juce::Timer
{
public:
    CMenuButton();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool IsMenuButton() override { return m_bMenu; }
    void timerCallback() override;
    // Commits a pending run of wheel steps at once.
    virtual void EndWheel();

    static constexpr int kWheelCommitMs = 250;
    int32_t m_fontStyle = 0; // framework font style
    bool m_bMenu = true;
};
