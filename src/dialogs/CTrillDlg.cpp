/*
 * Edits one trill record through a working copy, m_info, which Run fills from the caller and
 * copies back only after Done. Radio buttons, the check box for the first note and the clocks
 * field write to the copy as they are used. One set of send controls serves two send points, note
 * start and note end, with m_sendPoint telling which is shown. Those controls are therefore stored
 * before the point changes or the dialog ends, and filled again after a change.
 */
#include "dialogs/CTrillDlg.h"
#include "commands/CurrentRecords.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
// Rate r gives a note length of kMaxClocks >> r: 1/8 (r = 1) is 120, 1/16 is 60, 1/32 is 30 and
// 1/64 is 15, which is also the least the field accepts.
constexpr int kMinClocks = 15;
constexpr int kMaxClocks = 240;
} // namespace

CTrillDlg::CTrillDlg() : CDialog ({}) {}

// A null info returns false without showing anything. A track outside the active score gives a
// null m_pTrack, which later steps check before using it, and a negative voice becomes 0. The
// copy, the track and the voice must be set before CreateControls, which reads all three.
bool CTrillDlg::Run (TMarkEditInfo* info, int track, int voice)
{
    if (info == nullptr)
        return false;
    m_info = *info;
    m_track = track;
    m_voice = juce::jmax (0, voice);
    m_pTrack = gActiveScore != nullptr && track >= 0 && track < gActiveScore->GetNumTracks() ? gActiveScore->GetTrack (track) : nullptr;
    m_sound.Load (m_pTrack, m_voice);
    CreateControls();
    if (RunModal (TRANS ("Edit Trill")) < 1)
        return false;
    *info = m_info;
    // Set after the whole record has been copied, since that copy would otherwise overwrite the
    // chosen scope with the old one.
    info->scope = m_changeAll;
    return true;
}

void CTrillDlg::CreateControls()
{
    SetDialogSize (400, 360);
    CDialog::CreateControls();
    // Scope and send point start afresh on each run, so a dialog object that is used again does
    // not carry over the last choice.
    m_changeAll = MARK_SCOPE_NONE;
    m_sendPoint = 0;
    AddGroupBox (&m_intervalGroup, { 8, 10, 120, 140 }, true, TRANS ("Interval"));
    const char* intervals[3] = { "Diatonic", "Half Step", "Whole Step" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_intervalBtns[i], this, { 16, 30 + 18 * i, 150, 16 }, false, TRANS (intervals[i]));
    AddButton (&m_auxFirstBox, this, { 16, 104, 150, 16 }, false, TRANS ("Auxilary First"));
    m_auxFirstBox.setToggleState (m_info.value3 != 0, juce::dontSendNotification);

    AddGroupBox (&m_rateGroup, { 138, 10, 180, 140 }, true, TRANS ("Rate"));
    const char* rates[5] = { "Don't Trill", "1/8", "1/16", "1/32", "1/64" };
    for (int i = 0; i < 5; ++i)
        AddButton (&m_rateBtns[i], this, { 146, 30 + 18 * i, 150, 16 }, false, TRANS (rates[i]));
    AddNumeric (&m_clocksNum, this, { 146, 124, 30, 16 }, true, false);
    m_clocksNum.SetRangeAndValue (juce::jlimit (kMinClocks, kMaxClocks, (int) m_info.value4), kMinClocks, kMaxClocks);
    AddLabel (&m_clocksLabel, { 180, 122, 150, 19 }, true, TRANS ("clocks"), 1);
    AddLabel (&m_accelLabel, { 230, 28, 100, 19 }, true, TRANS ("Acceleration") + ":", 1);
    const char* accels[4] = { "None", "Slow", "Medium", "Fast" };
    for (int i = 0; i < 4; ++i)
        AddButton (&m_accelBtns[i], this, { 230, 50 + 18 * i, 100, 16 }, false, TRANS (accels[i]));
    // the rate radios lie under the acceleration column's left part: it comes last to take clicks
    for (CRadioBtn& b : m_accelBtns)
        b.toFront (false);

    AddGroupBox (&m_sendGroup, { 8, 156, 310, 160 }, true, TRANS ("Send MIDI"));
    AddButton (&m_startBtn, this, { 46, 176, 100, 16 }, false, TRANS ("At note start"));
    AddButton (&m_endBtn, this, { 166, 176, 100, 16 }, false, TRANS ("At note end"));
    m_startBtn.setToggleState (true, juce::dontSendNotification);
    const juce::Font font = CTheme::UIFont (15.0f);
    const char* captions[4] = { "Use Channel", "Prg Change", "Key Switch", "Controller" };
    CLabel* labels[4] = { &m_channelLabel, &m_programLabel, &m_keySwitchLabel, &m_controllerLabel };
    CComboBox* combos[4] = { &m_channelCombo, &m_programCombo, &m_keySwitchCombo, &m_controllerCombo };
    // M becomes the pixel width of the widest translated caption, so the column of combo boxes
    // moves right when a language needs longer words.
    int M = 0;
    for (const char* c : captions)
        M = juce::jmax (M, font.getStringWidth (TRANS (c)));
    for (int i = 0; i < 4; ++i)
    {
        AddLabel (labels[i], { 16, 200 + 22 * i, 93, 19 }, true, TRANS (captions[i]) + ":", 1);
        AddComboBox (combos[i], this, { M + 30, 200 + 22 * i, 160, 19 }, true);
    }
    AddLabel (&m_valueLabel, { 16, 288, M + 10, 19 }, true, TRANS ("Value") + ":", 2);
    AddNumeric (&m_valueNum, this, { M + 30, 288, 30, 19 }, true, false);
    m_valueNum.SetRange (0, 127);
    AddButton (&m_trackBox, this, { 16, 322, 150, 16 }, false, TRANS ("Change all in track"));
    AddButton (&m_scoreBox, this, { 16, 342, 150, 16 }, false, TRANS ("Change all in score"));
    ShowRadios();
    // The channel has to be in m_sound before FillSendControls, which builds its lists from that
    // object.
    if (m_pTrack != nullptr)
        m_sound.channel = m_pTrack->GetChannel (m_voice);
    FillSendControls();
}

// The stored numbers are button indexes, so a value2 of 3 turns on "1/32". A number outside a
// group's range leaves the whole group off.
void CTrillDlg::ShowRadios()
{
    for (int i = 0; i < 3; ++i)
        m_intervalBtns[i].setToggleState (i == m_info.value1, juce::dontSendNotification);
    for (int i = 0; i < 5; ++i)
        m_rateBtns[i].setToggleState (i == m_info.value2, juce::dontSendNotification);
    for (int i = 0; i < 4; ++i)
        m_accelBtns[i].setToggleState (i == m_info.value5, juce::dontSendNotification);
}

// Refreshes the voice name and bank first, then fills each list before selecting in it. The
// channel is shared by both send points; program, key switch, controller and value come from the
// fields ending in 0 for note start and in 1 for note end.
void CTrillDlg::FillSendControls()
{
    if (m_pTrack != nullptr)
    {
        m_pTrack->CopyVoiceName (m_voice, m_sound.name);
        m_sound.bankWord = m_pTrack->GetBank (m_voice);
    }
    const TPlayback& p = m_info.playback;
    const bool end = m_sendPoint != 0;
    m_sound.FillChannels (&m_channelCombo);
    SetChannelCombo (&m_channelCombo, p.channelNumber);
    m_sound.FillPrograms (&m_programCombo);
    SetProgramCombo (&m_programCombo, end ? p.prgSwitch1 : p.prgSwitch0);
    m_sound.FillKeySwitches (&m_keySwitchCombo);
    SetNoteCombo (&m_keySwitchCombo, end ? p.keySwitch1 : p.keySwitch0);
    m_sound.FillControllers (&m_controllerCombo);
    SetControllerCombo (&m_controllerCombo, end ? p.ctrlNum1 : p.ctrlNum0);
    m_valueNum.SetValue (end ? p.ctrlValue1 : p.ctrlValue0);
}

// Writes to the point m_sendPoint names at this moment, so it must run before that changes. A
// negative result from a combo box is stored as 0.
void CTrillDlg::StoreSendControls()
{
    TPlayback& p = m_info.playback;
    const bool end = m_sendPoint != 0;
    p.channelNumber = (int8_t) juce::jmax (0, GetChannelCombo (&m_channelCombo));
    (end ? p.prgSwitch1 : p.prgSwitch0) = (int8_t) juce::jmax (0, GetProgramCombo (&m_programCombo));
    (end ? p.keySwitch1 : p.keySwitch0) = (int8_t) juce::jmax (0, GetNoteCombo (&m_keySwitchCombo));
    (end ? p.ctrlNum1 : p.ctrlNum0) = (int8_t) juce::jmax (0, GetControllerCombo (&m_controllerCombo));
    // Ends an open edit and keeps its text, so that GetValue below returns what was just typed.
    m_valueNum.hideEditor (false);
    (end ? p.ctrlValue1 : p.ctrlValue0) = (uint8_t) m_valueNum.GetValue();
}

void CTrillDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        // Choices in the combo boxes are not written when they are made, so Done has to collect
        // them here.
        StoreSendControls();
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_auxFirstBox)
        m_info.value3 = m_auxFirstBox.getToggleState() ? 1 : 0;
    else if (button == &m_trackBox)
        m_changeAll = m_changeAll == MARK_SCOPE_TRACK ? MARK_SCOPE_NONE : MARK_SCOPE_TRACK;
    else if (button == &m_scoreBox)
        m_changeAll = m_changeAll == MARK_SCOPE_SCORE ? MARK_SCOPE_NONE : MARK_SCOPE_SCORE;
    else if (button == &m_startBtn || button == &m_endBtn)
    {
        // The order matters: the controls still show the old point, and changing m_sendPoint first
        // would write the start's values into the end's fields.
        StoreSendControls();
        m_sendPoint = button == &m_endBtn ? 1 : 0;
        m_startBtn.setToggleState (m_sendPoint == 0, juce::dontSendNotification);
        m_endBtn.setToggleState (m_sendPoint == 1, juce::dontSendNotification);
        FillSendControls();
    }
    for (int i = 0; i < 3; ++i)
        if (button == &m_intervalBtns[i])
            m_info.value1 = i;
    for (int i = 0; i < 4; ++i)
        if (button == &m_accelBtns[i])
            m_info.value5 = i;
    for (int r = 0; r < 5; ++r)
        if (button == &m_rateBtns[r])
        {
            m_info.value2 = r;
            // "Don't Trill" shows 0, which the field's range then stores as its least
            m_clocksNum.setText (juce::String (r == 0 ? 0 : kMaxClocks >> r), juce::dontSendNotification);
            m_info.value4 = m_clocksNum.GetValue();
        }
    // Sets all three groups again from m_info, so exactly the stored choice is lit whichever
    // button was clicked.
    ShowRadios();
}

void CTrillDlg::labelTextChanged (juce::Label* label)
{
    if (label == &m_clocksNum)
        m_info.value4 = m_clocksNum.GetValue();
    else if (label == &m_valueNum)
        (m_sendPoint != 0 ? m_info.playback.ctrlValue1 : m_info.playback.ctrlValue0) = (uint8_t) m_valueNum.GetValue();
}

void CTrillDlg::comboBoxChanged (juce::ComboBox*)
{
    // Only takes the keyboard focus away; the choice itself stays in the combo box until
    // StoreSendControls reads it.
    juce::Component::unfocusAllComponents();
}

bool RunTrillDlg (CTrillDlg& dlg, TMarkEditInfo* info, int track, int voice)
{
    return dlg.Run (info, track, voice);
}
