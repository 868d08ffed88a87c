#pragma once
#include "app/TFontInfo.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CLabel.h"

class CEnding;

// "Set Ending": the passes an ending plays on (1-8), its text (rebuilt from the ticks as
// "1,3."), and the score's ending font, chosen here and applied by the task. Message thread.
class CEndingDlg : public CDialog
{
public:
    CEndingDlg() : CDialog ({}) {}
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    // "1,3." from the ticked boxes; empty without one.
    juce::String TextOfTicks() const;

    CEnding* m_pEnding = nullptr;    // the task's copy
    TFontInfo* m_pFont = nullptr;    // the font the task will give the score's endings
    bool* m_pFontChosen = nullptr;

    CCheckBox m_passes[8];
    CLabel m_textLabel;
    CEditBox m_text;
    CButton m_fontBtn;
};
