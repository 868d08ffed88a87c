#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// "Modify Controller": which controller number moves to which, and one operation on the values.
// Every change goes into gModifyCtrlSettings at once, so a cancelled dialog keeps it.
class CModifyCtrlDlg : public CDialog
{
public:
    CModifyCtrlDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    CCheckBox m_reassign, m_modifyValue;
    CRadioBtn m_operations[4];
    CNumeric m_from, m_to, m_values[4];
    CLabel m_toLabel;

private:
    void ShowSettings();
};
