#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboPopupBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CPane.h"
#include "dialogs/TVoiceSound.h"
#include "score/TPlayback.h"

// Edits one playback record in place: attack, duration and velocity changes, a pause and a
// tremolo, and the MIDI sent at the note's start or end (channel, bank, program, key switch,
// controller, shifted by clocks). The owner calls BuildControls, Load, then LoadMidiLists.
// In the inspector layout every edit is also written to the current track's table entry
// m_tableIndex; a dialog copies the record back itself. Message thread only.
class CMarkPlaybackPane : public CPane
{
public:
    CMarkPlaybackPane();
    ~CMarkPlaybackPane() override;

    // Adds and places the controls: the dialog layout (frames side by side, the change-all
    // boxes), without the attack, pause and tremolo rows (noTiming), with the start/end choice.
    void BuildControls (bool bDialog, bool bNoTiming, bool bStartEnd);
    // Attaches the record (not owned) and shows it, at the note's start.
    void Load (TPlayback* record);
    // Fills the lists for a voice of the active score's track and selects the record's entries.
    void LoadMidiLists (int track, int voice);
    // 1 "Change all in track", else 2 "Change all in score", else 0.
    int GetChangeScope() const;

    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // The lists' choices into the record for the shown end.
    void SaveMidiLists();

    bool m_bDialog = false;
    int32_t m_end = 0; // 0 the note's start, 1 its end
    int32_t m_tableIndex = -1;
    TVoiceSound m_sound;
    int32_t m_bank = 0;
    TPlayback* m_pRecord = nullptr;

    CLabel m_changeLabel, m_toLabel, m_percentLabel, m_pauseUnits, m_repeatUnits;
    CNumeric m_attackFrom, m_attackTo, m_duration, m_velocity, m_pause, m_repeats, m_offset, m_ctrlValue, m_ksVelocity;
    CCheckBox m_attackBox, m_durationBox, m_velocityBox, m_pauseBox, m_tremoloBox;
    CRadioBtn m_velKinds[3], m_measured, m_unmeasured, m_startBtn, m_endBtn;
    CComboPopupBox m_channelList, m_bankList, m_programList, m_keySwitchList, m_controllerList;
    CLabel m_channelLabel, m_bankLabel, m_programLabel, m_keySwitchLabel, m_controllerLabel;
    CLabel m_ksVelocityLabel, m_valueLabel, m_offsetLabel, m_clocksLabel;
    CGroupBox m_playGroup, m_sendGroup;
    CCheckBox m_trackBox, m_scoreBox;

private:
    void ShowRecord();
    void ShowEndFields();
    void ShowVelocityKinds();
    void SelectLists();
    void WriteBack();
};
