#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"

// "Re-space Staves": which staves (the cursor's staff, system, page or the whole score), and
// whether the pages are filled again and spread to the bottom. The choices are kept for the run
// of the program. Message thread only.
class CRespaceDlg : public CDialog
{
public:
    static int s_scope;    // 0 staff, 1 system, 2 page, 3 score
    static bool s_reflow;
    static bool s_fill;
    static void ResetSettings();

    CRespaceDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    CRadioBtn m_scope[4];
    CCheckBox m_reflow, m_fill;

private:
    void ShowChoices();
};
