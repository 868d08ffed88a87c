#pragma once
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/CPopover.h"

// "Input Settings" of step input (240 x 330): played duration, velocity, stems, spelling,
// transposition and both hands. The settings take effect as they change; Done and Return end
// the run with 1.
class CInputPane : public CPopover
{
public:
    CInputPane();
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

    CButton m_doneBtn;
    CLabel m_durationLabel, m_percentLabel, m_velocityLabel, m_stemsLabel, m_accidentalsLabel;
    CNumeric m_durationNum, m_velocityNum;
    CRadioBtn m_asPlayedBtn, m_constantBtn;
    CRadioBtn m_stemBtns[3], m_spellingBtns[3];
    CCheckBox m_transposeBox, m_bothHandsBox;
};
