#pragma once
#include "controls/CDialog.h"

// The yes-or-cancel question, run modally or as a callout: result 1 confirm, 0 cancel.
class CYesNoWithArrow : public CDialog
{
public:
    CYesNoWithArrow (const juce::String& message, const juce::String& cancelText, const juce::String& confirmText);
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* b) override;
    // Return and Enter press the confirm button: it is the default one.
    void PressDone() override;

    CButton m_confirmBtn; // drawn as the default button
    CButton m_noBtn;
    juce::String m_message;
};
