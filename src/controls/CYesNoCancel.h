#pragma once
#include "controls/CDialog.h"

// The three-button question of the document layer (save before closing): a heading, a
// message and the buttons "No", "Yes" and "Cancel". Results: kNo -1, kYes 1, kCancel 0
// (Escape too).
class CYesNoCancel : public CDialog
{
public:
    enum Result { kNo = -1, kCancel = 0, kYes = 1 };

    CYesNoCancel (const juce::String& heading, const juce::String& message);
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* b) override;

    // Builds and runs the question modally under `title`.
    static int Ask (const juce::String& title, const juce::String& heading, const juce::String& message);

    CButton m_noBtn;
    CButton m_yesBtn; // the default button
    CButton m_cancelBtn2;
    juce::String m_heading;
    juce::String m_message;
};
