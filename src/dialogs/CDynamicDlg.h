#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/CDynamicBtn.h"
#include "dialogs/TVoiceSound.h"

class CDynamic;

// "Edit Dynamic": the mark, its look, how it plays and whether the other marks of its kind in
// the track or score follow. Edits a working copy of the record. Message thread.
class CDynamicDlg : public CDialog
{
public:
    CDynamicDlg() : CDialog ({}) {}

    // Builds the controls and runs as a call-out pointing at the mark; true on Done.
    bool Run (const juce::Rectangle<int>& screenTarget);
    void CreateControls() override;
    void TransferValues (bool toDialog);
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // The scope the last Done chose; reset whenever the controls are built.
    static inline bool s_bInThisTrack = false;
    static inline bool s_bInEntireScore = false;
    static inline bool s_bIncludeValues = true;

    CDynamic* m_pDynamic = nullptr; // the working copy
    TVoiceSound m_sound;            // the cursor voice's instrument, for controller names

    CGroupBox m_displayBox, m_playBox, m_scopeBox;
    CLabel m_markLabel, m_channelLabel, m_valueLabel;
    CDynamicBtn m_markBtn;
    CCheckBox m_opaque, m_parens, m_play, m_allVoices, m_inTrack, m_includeValues, m_inScore;
    CRadioBtn m_velocity, m_controller;
    CComboBox m_ctrlCombo, m_channelCombo;
    CNumeric m_value;
};
