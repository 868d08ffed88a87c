#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// "Quantize": grid, triplets, what changes, strength, swing, window and offset. Every change
// goes into gQuantizeSettings at once (a cancelled dialog keeps it).
class CQuantizeDlg : public CDialog
{
public:
    CQuantizeDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    CGroupBox m_resolutionBox, m_changeBox, m_optionsBox;
    CRadioBtn m_resolution[5];
    CCheckBox m_triplet, m_startTimes, m_durations;
    CLabel m_rowLabels[4], m_unitLabels[4];
    CNumeric m_fields[4]; // strength, swing, window, offset

private:
    void ShowSettings();
};
