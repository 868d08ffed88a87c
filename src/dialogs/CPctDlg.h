#pragma once
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// "Set Scale Factor": one percentage, 25 to 250. Done stores it; Cancel stores nothing.
class CPctDlg : public CDialog
{
public:
    explicit CPctDlg (int* percent);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    int* m_pPercent;
    CLabel m_label, m_pctLabel;
    CNumeric m_field;
};
