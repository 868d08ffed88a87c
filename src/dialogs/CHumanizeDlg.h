#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CNumeric.h"

// "Humanize": a ticked row randomizes its property within its range. Done stores the ranges
// (0 for an unticked row) in gHumanizeSettings; Cancel stores nothing.
class CHumanizeDlg : public CDialog
{
public:
    CHumanizeDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    // the values are read at Done
    void labelTextChanged (juce::Label*) override {}

    CCheckBox m_rows[4];  // start times, end times, velocities, tempos
    CNumeric m_ranges[4];
};
