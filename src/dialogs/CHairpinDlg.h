#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/CDataPane.h"
#include "dialogs/CDynamicBtn.h"
#include "dialogs/TVoiceSound.h"

class CHairpin;
class CTrack;

// "Edit Hairpin": the seven playback levels (fields and value curve), the marks at its start,
// middle and end, how it plays, the scope, and a text hairpin's text. Edits a working copy of
// the record. Message thread.
class CHairpinDlg : public CDialog
{
public:
    CHairpinDlg() : CDialog ({}) {}

    // Builds the controls and runs as a call-out pointing at the hairpin; true on Done.
    bool Run (const juce::Rectangle<int>& screenTarget);
    void CreateControls() override;
    void TransferValues (bool toDialog);
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    // The levels between the first, middle and last fields again (truncating division).
    void Interpolate();

    static inline bool s_bInThisTrack = false;
    static inline bool s_bInEntireScore = false;
    static inline bool s_bIncludeValues = true;

    CHairpin* m_pHairpin = nullptr; // the working copy
    CTrack* m_pTrack = nullptr;     // the cursor's track: its velocities of the marks
    TVoiceSound m_sound;

    CDataPane m_curve;
    CLabel m_hint, m_valuesLabel, m_channelLabel;
    CNumeric m_values[7];
    CDynamicBtn m_marks[3];
    CGroupBox m_playBox, m_scopeBox, m_textBox;
    CRadioBtn m_velocity, m_controller;
    CComboBox m_ctrlCombo, m_channelCombo;
    CCheckBox m_play, m_allVoices, m_inTrack, m_inScore, m_includeValues, m_showDashes;
    CEditBox m_text;
    CButton m_fontBtn;
};
