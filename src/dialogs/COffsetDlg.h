#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// "Set Playback Time": the offset and play state of every selected item, and a guitar frame's
// hold, roll and velocity. Changes go into gPlaybackTimeSettings at once.
class COffsetDlg : public CDialog
{
public:
    COffsetDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    CGroupBox m_allBox, m_frameBox;
    CCheckBox m_offsetBox, m_play, m_hold, m_roll, m_velocityBox;
    CNumeric m_offset, m_quarters, m_clocks, m_rollStart, m_rollEnd, m_velocity;
    CLabel m_clocksLabel[3], m_qtrsAnd, m_to;

private:
    void ShowSettings();
};
