#pragma once
#include "controls/CDialog.h"

// A modal question: a heading, a message and two or three buttons. Results: the left button
// 1, the middle one -1, the right one 0 (Escape too). An empty right text gives two buttons.
class CYesNoCancel : public CDialog
{
public:
    enum Result { kNo = -1, kCancel = 0, kYes = 1 };

    CYesNoCancel (const juce::String& heading, const juce::String& message, const juce::String& middle,
                  const juce::String& left, const juce::String& right);
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* b) override;

    // "No", "Yes" and "Cancel", run modally under `title`.
    static int Ask (const juce::String& title, const juce::String& heading, const juce::String& message);

    CButton m_leftBtn, m_middleBtn, m_rightBtn;
    juce::String m_heading;
    juce::String m_message;
};
