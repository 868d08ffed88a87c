#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "score/TPartInfo.h"

// "Set Divisi Settings for <part>": how one track of a linked part is extracted (all voices
// or one, which notes of divided chords, after which expression texts unison notes come
// back). Edits a copy of the track's record; Done writes it back. Message thread.
class CPartVoicingDlg : public CDialog
{
public:
    CPartVoicingDlg();
    // Builds the controls for the record; a staff name adds its caption line.
    void Setup (TPartTrack* partTrack, const juce::String& staffName);
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    // Every control from the working record.
    void UpdateControls();

    CRadioBtn m_allVoicesBtn, m_onlyVoiceBtn;
    CCheckBox m_unisonBoxes[6];
    CRadioBtn m_divisiBtns[4];
    CCheckBox m_noteBoxes[6];
    CNumeric m_voiceNum;
    CGroupBox m_extractGroup, m_divisiGroup, m_unisonGroup;
    CLabel m_staffLabel;
    TPartTrack m_partTrack;
    TPartTrack* m_pPartTrack = nullptr;
};

// Runs the dialog for track `track` of the part; true on Done (the record then updated).
bool RunPartVoicingDlg (TPartInfo* part, int track);
