#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// "Set Stem Height": the default height or a height in staff spaces (to the nearest quarter).
class CStemDlg : public CDialog
{
public:
    explicit CStemDlg (int* height);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    int* m_pHeight; // quarter staff spaces
    CRadioBtn m_default, m_setTo;
    CNumeric m_field;
    CLabel m_spaces;
};
