#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"

// "Paste Special": which kinds of items a paste takes. Done stores the six switches in
// gPasteInclude and ends with 1; Cancel ends with 0 and keeps them.
class CPasteDlg : public CDialog
{
public:
    CPasteDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    CLabel m_caption;
    CCheckBox m_switches[6];
};
