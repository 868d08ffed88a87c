#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "panels/CMarkPlaybackPane.h"
#include "score/TPlayback.h"

class CBarItem;
class CBend;
class CSlur;

// "Edit Playback" of a bend, pedal line, graphic shape, group or symbol, and "Edit Slur": the
// playback record (the shared pane), whether the item plays and acts on all voices, a slur's
// line style (previewed on the live slur) and note percentage, a bend's pitch-bend flag, and
// the scope. Message thread.
class CPlaybackDlg : public CDialog
{
public:
    CPlaybackDlg() : CDialog ({}) {}
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    bool m_bPlay = true;
    bool m_bSlur = false;
    bool m_bAllVoices = false;
    int m_track = 0;
    int m_applyScope = 0;
    int m_lineStyle = 0;
    int m_offsetClock = 0;
    int m_notePct = 100;
    int m_voice = 0;
    TPlayback m_record {};
    TPlayback* m_pRecord = nullptr;
    CSlur* m_pSlur = nullptr;
    CBend* m_pBend = nullptr;

    CCheckBox m_play, m_allVoicesBox, m_pitchBend;
    CRadioBtn m_styles[3];
    CMarkPlaybackPane m_pane;
};
