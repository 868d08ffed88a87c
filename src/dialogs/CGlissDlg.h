#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CGlissando;
class CScoreTask;

// "Edit Glissando": its text font, line type and thickness, its text and how it plays. Edits
// the live glissando and repaints it after every change; the task puts the bytes back on
// Cancel. Message thread.
class CGlissDlg : public CDialog
{
public:
    CGlissDlg() : CDialog ({}) {}
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    CGlissando* m_pGliss = nullptr;
    CScoreTask* m_pTask = nullptr;

    CGroupBox m_fontBox, m_lookBox, m_playBox;
    CLabel m_fontLabel, m_styleLabel, m_sizeLabel, m_typeLabel, m_thicknessLabel;
    CButton m_fontBtn;
    CComboBox m_style;
    CNumeric m_size, m_thickness;
    CRadioBtn m_solid, m_wavy;
    CCheckBox m_hasText, m_play;
    CEditBox m_text;
    CRadioBtn m_scales[4];

private:
    void Repaint();
};
