#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// The count an end repeat's dialog shows and edits; kept between dialogs.
extern int gRepeatCount;

// "Edit Repeat": whether the repeat barline is winged and, for an end repeat with its record,
// how many times it repeats (1-99, in gRepeatCount). Message thread.
class CRepeatDlg : public CDialog
{
public:
    CRepeatDlg() : CDialog ({}) {}
    void Setup (bool hasRecord, bool winged);
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    CCheckBox m_winged;
    CLabel m_countLabel;
    CNumeric m_count;
};
