#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/TVoiceSound.h"
#include "tasks/TMarkEditInfo.h"

class CTrack;

// "Edit Trill": the interval to the auxiliary note and which note comes first, the rate with
// the length of one trill note and the acceleration, the MIDI sent at the note's start and at
// its end, and whether the change reaches the track's or the score's trills. Edits a working
// copy of the task's TMarkEditInfo. Message thread.
class CTrillDlg : public CDialog
{
public:
    CTrillDlg();
    // Runs the dialog for the voice's sounds; true on OK (*info then holds the answers and
    // the scope).
    bool Run (TMarkEditInfo* info, int track, int voice);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // Fills the send lists for the voice and shows the values of the shown send point.
    void FillSendControls();
    // Keeps what the send controls show in the shown send point's fields.
    void StoreSendControls();
    void ShowRadios();

    int32_t m_changeAll = MARK_SCOPE_NONE;
    TMarkEditInfo m_info {}; // value1 interval, value2 rate, value3 aux first, value4 clocks, value5 acceleration
    TVoiceSound m_sound;
    CRadioBtn m_startBtn, m_endBtn;
    CRadioBtn m_intervalBtns[3], m_rateBtns[5], m_accelBtns[4];
    CNumeric m_clocksNum, m_valueNum;
    CCheckBox m_auxFirstBox, m_trackBox, m_scoreBox;
    CGroupBox m_intervalGroup, m_rateGroup, m_sendGroup;
    CComboBox m_channelCombo, m_programCombo, m_keySwitchCombo, m_controllerCombo;
    CLabel m_channelLabel, m_programLabel, m_keySwitchLabel, m_controllerLabel, m_valueLabel, m_accelLabel, m_clocksLabel;
    CTrack* m_pTrack = nullptr;
    int32_t m_track = 0;
    int32_t m_voice = 0;
    int32_t m_sendPoint = 0; // 0 at note start, 1 at note end
};

// The edit-mark task's entry: dlg.Run.
bool RunTrillDlg (CTrillDlg& dlg, TMarkEditInfo* info, int track, int voice);
