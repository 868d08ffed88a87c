#pragma once
#include "controls/CButton.h"
#include "controls/CDialog.h"

// "Caution": asked when an inserted note overfills its voice in the measure. Yes ends with 1,
// No with 2, Escape with 0. All layout is done by the constructor; the width follows the
// first two message lines. Message thread only.
class CTooManyBeats : public CDialog
{
public:
    CTooManyBeats();
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int kYes = 1;
    static constexpr int kNo = 2;

    CButton m_yesBtn;
    CButton m_noBtn;
    juce::String m_lines[3];
};

// Runs the caution; 1 Yes, 2 No, 0 dismissed with Escape.
int AskTooManyBeats();
