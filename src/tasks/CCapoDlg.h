#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// "Set Capo Position": the capo fret of guitar frames and how the chord suffix shows beside
// a capo (0 not at all, 1 the original above the frame, 2 the altered one below). Edits its
// own two values; the task reads them after Done. Message thread.
class CCapoDlg : public CDialog
{
public:
    CCapoDlg (int capoPos, int capoTextPos);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    int m_capoPos;
    int m_capoTextPos;
    CLabel m_label;
    CNumeric m_fret;
    CRadioBtn m_text[3];
};
