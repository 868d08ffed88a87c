/*
 * Edits one playback record, which holds the performance changes and MIDI messages of a mark,
 * through a pane that works either inside a dialog or as an inspector. BuildControls lays the
 * controls out, Load ties them to the caller's record, and LoadMidiLists then fills the lists for
 * a track and voice. The handlers write into that record directly, so the pane keeps no copy.
 * Offset, bank, program, key switch and controller exist twice, for note start and note end, and
 * m_end picks the set that is shown and saved. Each handler ends in WriteBack, which passes the
 * record on to the track only in the inspector.
 */
#include "panels/CMarkPlaybackPane.h"
#include "commands/CurrentRecords.h"
#include "app/TPreferences.h"
#include "audio/CDevices.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
// Bits of the record's flags byte. Tremolo has none here: a nonzero tremolo value is what ticks
// its box.
constexpr uint8_t kAttackBit = 0x01;
constexpr uint8_t kDurationBit = 0x02;
constexpr uint8_t kVelocityBit = 0x04;
constexpr uint8_t kPauseBit = 0x20;
} // namespace

CMarkPlaybackPane::CMarkPlaybackPane() = default;

CMarkPlaybackPane::~CMarkPlaybackPane() = default;

// bDialog places the two groups side by side and adds the scope boxes; without it they are
// stacked. bNoTiming leaves out the attack, pause and tremolo rows, and bStartEnd adds the choice
// between the note's two ends. Controls left out are still members, so ShowRecord can set them
// without asking which layout was built.
void CMarkPlaybackPane::BuildControls (bool bDialog, bool bNoTiming, bool bStartEnd)
{
    m_bDialog = bDialog;
    // 0 edits the values sent at note start, 1 those at note end.
    m_end = 0;
    const juce::Font font = CTheme::UIFont (15.0f);
    auto width = [&font] (const juce::String& s) { return font.getStringWidth (s); };
    const juce::String attack = TRANS ("Attack from"), duration = TRANS ("Duration to"), velocity = TRANS ("Velocity with");
    // The widest translated caption sets the column of the number fields, so that the attack,
    // duration and velocity fields line up in every language.
    const int L = juce::jmax (width (attack), width (duration), width (velocity));
    const int vx = L + (gPrefs.m_language == 9 ? 12 : 42);
    if (! bDialog)
        setBounds (6, 0, 285, 482);

    const juce::Rectangle<int> play (8, 8, 268, 248);
    const juce::Rectangle<int> send = bDialog ? juce::Rectangle<int> (284, 8, 268, 248) : juce::Rectangle<int> (8, 264, 268, 260);
    AddGroupBox (&m_playGroup, play, bDialog, TRANS ("Playback"));
    AddGroupBox (&m_sendGroup, send, bDialog, TRANS ("Send MIDI"));
    if (bDialog)
    {
        AddButton (&m_trackBox, this, { 16, 262, 150, 16 }, false, TRANS ("Change all in track"));
        AddButton (&m_scoreBox, this, { 16, 282, 150, 16 }, false, TRANS ("Change all in score"));
    }

    AddLabel (&m_changeLabel, { 16, 28, 150, 19 }, bDialog, TRANS ("Change") + ":", 1);
    // The tick box ends 2 pixels before the field at vx, and the field sits one pixel higher than
    // the box.
    auto row = [&] (CCheckBox& box, const juce::String& text, CNumeric& field, int y) {
        AddButton (&box, this, { 16, y, vx - 18, 16 }, false, text);
        AddNumeric (&field, this, { vx, y - 1, 30, 19 }, bDialog, false);
    };
    if (! bNoTiming)
    {
        row (m_attackBox, attack, m_attackFrom, 48);
        AddLabel (&m_toLabel, { vx + 32, 47, 24, 19 }, bDialog, TRANS ("to"), 0);
        AddNumeric (&m_attackTo, this, { vx + 58, 47, 30, 19 }, bDialog, false);
    }
    // Without the attack row the rest of the group moves up by its 20 pixels; all later rows are
    // counted from dy.
    const int dy = bNoTiming ? 48 : 68;
    row (m_durationBox, duration, m_duration, dy);
    AddLabel (&m_percentLabel, { vx + 34, dy - 1, 130, 19 }, bDialog, TRANS ("% of note value"), 1);
    row (m_velocityBox, velocity, m_velocity, dy + 20);
    const char* kinds[3] = { "Add to velocity", "Set velocity", "Scale velocity by" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_velKinds[i], this, { 32, dy + 40 + 18 * i, 200, 16 }, false, TRANS (kinds[i]));
    if (! bNoTiming)
    {
        row (m_pauseBox, TRANS ("Pause for"), m_pause, dy + 104);
        AddLabel (&m_pauseUnits, { vx + 34, dy + 103, 130, 19 }, bDialog, TRANS ("1/10 of a second"), 1);
        row (m_tremoloBox, TRANS ("Tremolo"), m_repeats, dy + 124);
        AddLabel (&m_repeatUnits, { vx + 34, dy + 123, 130, 19 }, bDialog, TRANS ("repetions"), 1);
        AddButton (&m_measured, this, { 32, dy + 144, 230, 16 }, false, TRANS ("Measured (number of beams)"));
        AddButton (&m_unmeasured, this, { 32, dy + 162, 230, 16 }, false, TRANS ("Unmeasured (note divisions)"));
    }

    const int x0 = send.getX();
    int y = send.getY() + 20;
    if (bStartEnd)
    {
        const bool wide = gPrefs.m_language == 1 || gPrefs.m_language == 8;
        AddButton (&m_startBtn, this, { x0 + 8, y, wide ? 134 : 110, 16 }, false, TRANS ("At note start"));
        AddButton (&m_endBtn, this, { x0 + 8 + (wide ? 134 : 110) + 4, y, wide ? 140 : 110, 16 }, false, TRANS ("At note end"));
        m_startBtn.setToggleState (true, juce::dontSendNotification);
        y += 24;
    }
    CLabel* labels[5] = { &m_channelLabel, &m_bankLabel, &m_programLabel, &m_keySwitchLabel, &m_controllerLabel };
    CComboPopupBox* lists[5] = { &m_channelList, &m_bankList, &m_programList, &m_keySwitchList, &m_controllerList };
    const char* captions[5] = { "Use Channel", "Bank Change", "Prg Change", "Key Switch", "Controller" };
    int G = 0;
    for (const char* c : captions)
        G = juce::jmax (G, width (TRANS (c) + ":"));
    // Captions end 2 pixels before fx. The lists are 160 wide unless that would come closer than
    // 10 pixels to the group's right edge: with G = 100 the width is 268 - 100 - 30 = 138.
    const int fx = x0 + G + 20;
    const int listWidth = juce::jmin (160, send.getRight() - x0 - G - 30);
    AddLabel (&m_offsetLabel, { x0, y, G + 18, 19 }, bDialog, TRANS ("Offset by") + ":", 2);
    AddNumeric (&m_offset, this, { fx, y, 30, 19 }, bDialog, false);
    AddLabel (&m_clocksLabel, { fx + 34, y, 60, 19 }, bDialog, TRANS ("clocks"), 1);
    y += 22;
    for (int i = 0; i < 5; ++i)
    {
        AddLabel (labels[i], { x0, y, G + 18, 19 }, bDialog, TRANS (captions[i]) + ":", 2);
        AddComboBox (lists[i], this, { fx, y, listWidth, 19 }, bDialog);
        y += 22;
        // The key switch's velocity goes directly below its list, which pushes the controller row
        // down by one.
        if (i == 3)
        {
            AddLabel (&m_ksVelocityLabel, { x0, y, G + 18, 19 }, bDialog, TRANS ("Velocity") + ":", 2);
            AddNumeric (&m_ksVelocity, this, { fx, y, 30, 19 }, bDialog, false);
            y += 22;
        }
    }
    AddLabel (&m_valueLabel, { x0, y, G + 18, 19 }, bDialog, TRANS ("Value") + ":", 2);
    AddNumeric (&m_ctrlValue, this, { fx, y, 30, 19 }, bDialog, false);

    // The limits fit the narrow types labelTextChanged casts to, for example 1 to 255 for the
    // pause's uint8_t and -127 to 127 for the offset's int8_t. Widening one means checking the
    // record's field as well.
    m_attackFrom.SetRange (-480, 480);
    m_attackTo.SetRange (-480, 480);
    m_duration.SetRange (1, 200);
    m_velocity.SetRange (-127, 127);
    m_pause.SetRange (1, 255);
    m_repeats.SetRange (0, 5);
    m_offset.SetRange (-127, 127);
    m_ksVelocity.SetRange (0, 127);
    m_ctrlValue.SetRange (0, 127);
}

// Keeps the pointer, so the record must outlive its use here. Editing starts over at note start,
// where the channel list is enabled. The MIDI lists are not filled: LoadMidiLists has to follow,
// since it reads both the record and m_end. With null the fields keep what they showed and the
// handlers change nothing.
void CMarkPlaybackPane::Load (TPlayback* record)
{
    m_end = 0;
    m_startBtn.setToggleState (true, juce::dontSendNotification);
    m_endBtn.setToggleState (false, juce::dontSendNotification);
    m_channelList.setEnabled (true);
    m_pRecord = record;
    ShowRecord();
}

void CMarkPlaybackPane::ShowRecord()
{
    if (m_pRecord == nullptr)
        return;
    const TPlayback& p = *m_pRecord;
    m_attackBox.setToggleState ((p.flags & kAttackBit) != 0, juce::dontSendNotification);
    m_durationBox.setToggleState ((p.flags & kDurationBit) != 0, juce::dontSendNotification);
    m_velocityBox.setToggleState ((p.flags & kVelocityBit) != 0, juce::dontSendNotification);
    m_pauseBox.setToggleState ((p.flags & kPauseBit) != 0, juce::dontSendNotification);
    m_tremoloBox.setToggleState (p.tremolo != 0, juce::dontSendNotification);
    m_attackFrom.SetValue (p.attackFromValue);
    m_attackTo.SetValue (p.attackToValue);
    m_duration.SetValue (p.durValue);
    m_velocity.SetValue (p.velValue);
    m_pause.SetValue (p.pauseValue);
    // The size of tremolo is the repeat count and its sign the kind: -3 shows 3 with "Unmeasured"
    // ticked. Zero counts as measured.
    m_repeats.SetValue (std::abs ((int) p.tremolo));
    m_measured.setToggleState (p.tremolo >= 0, juce::dontSendNotification);
    m_unmeasured.setToggleState (p.tremolo < 0, juce::dontSendNotification);
    ShowVelocityKinds();
    ShowEndFields();
}

// Makes the three buttons act as one choice by setting all of them from the record; without a
// record the first is ticked.
void CMarkPlaybackPane::ShowVelocityKinds()
{
    const int kind = m_pRecord != nullptr ? m_pRecord->velocityType : 0;
    for (int i = 0; i < 3; ++i)
        m_velKinds[i].setToggleState (i == kind, juce::dontSendNotification);
}

// Covers only the number fields that differ between the ends; SelectLists does the same for the
// lists.
void CMarkPlaybackPane::ShowEndFields()
{
    if (m_pRecord == nullptr)
        return;
    const TPlayback& p = *m_pRecord;
    const bool end = m_end != 0;
    m_offset.SetValue (end ? p.offsetClock1 : p.offsetClock0);
    m_ctrlValue.SetValue (end ? p.ctrlValue1 : p.ctrlValue0);
    m_ksVelocity.SetValue (end ? p.keySwitchVel1 : p.keySwitchVel0);
}

void CMarkPlaybackPane::LoadMidiLists (int track, int voice)
{
    // A missing score or a track index out of range gives a null track, which is handed on to
    // m_sound.
    CTrack* t = gActiveScore != nullptr && track >= 0 && track < gActiveScore->GetNumTracks() ? gActiveScore->GetTrack (track) : nullptr;
    m_sound.Load (t, voice);
    // The track's own bank applies unless the record names one for the shown end. Record entries
    // count from 1 with 0 for none, so entry 3 asks for bank 2. This has to be settled before
    // FillPrograms, because the program names depend on the bank.
    m_bank = m_sound.bankWord;
    if (m_pRecord != nullptr)
    {
        const int entry = m_end != 0 ? m_pRecord->bankIndex1 : m_pRecord->bankIndex0;
        if (entry != 0)
            m_bank = gDevices.GetBankSelect (m_sound.deviceId, m_sound.libraryIndex, entry - 1);
    }
    m_sound.FillChannels (&m_channelList);
    FillBankCombo (&m_bankList, m_sound.deviceId, m_sound.libraryIndex);
    m_sound.FillPrograms (&m_programList, m_bank);
    m_sound.FillKeySwitches (&m_keySwitchList);
    m_sound.FillControllers (&m_controllerList);
    // Comes last, as the record's choices can be selected only once the lists hold their items.
    SelectLists();
}

void CMarkPlaybackPane::SelectLists()
{
    if (m_pRecord == nullptr)
        return;
    const TPlayback& p = *m_pRecord;
    const bool end = m_end != 0;
    // The channel is shared by both ends; every other list has a value for each.
    SetChannelCombo (&m_channelList, p.channelNumber);
    SetBankCombo (&m_bankList, end ? p.bankIndex1 : p.bankIndex0);
    SetProgramCombo (&m_programList, end ? p.prgSwitch1 : p.prgSwitch0);
    SetNoteCombo (&m_keySwitchList, end ? p.keySwitch1 : p.keySwitch0);
    SetControllerCombo (&m_controllerList, end ? p.ctrlNum1 : p.ctrlNum0);
}

// Stores all five lists into the end given by m_end, so it must run before m_end changes. A
// negative result from a list is stored as 0.
void CMarkPlaybackPane::SaveMidiLists()
{
    if (m_pRecord == nullptr)
        return;
    TPlayback& p = *m_pRecord;
    const bool end = m_end != 0;
    p.channelNumber = (int8_t) juce::jmax (0, GetChannelCombo (&m_channelList));
    const int bank = juce::jmax (0, GetBankCombo (&m_bankList));
    (end ? p.bankIndex1 : p.bankIndex0) = (uint8_t) bank;
    (end ? p.keySwitch1 : p.keySwitch0) = (int8_t) juce::jmax (0, GetNoteCombo (&m_keySwitchList));
    (end ? p.ctrlNum1 : p.ctrlNum0) = (int8_t) juce::jmax (0, GetControllerCombo (&m_controllerList));
    (end ? p.prgSwitch1 : p.prgSwitch0) = (int8_t) juce::jmax (0, GetProgramCombo (&m_programList));
    // Keeps m_bank in step with the list just read, so a following FillPrograms shows the right
    // programs. Entry 0 falls back to the track's bank.
    m_bank = bank > 0 ? gDevices.GetBankSelect (m_sound.deviceId, m_sound.libraryIndex, bank - 1) : m_sound.bankWord;
}

// 1 stands for the whole track, 2 for the whole score, 0 for neither box ticked. WriteBack does
// not look at it; the result is for the caller.
int CMarkPlaybackPane::GetChangeScope() const
{
    return m_trackBox.getToggleState() ? 1 : (m_scoreBox.getToggleState() ? 2 : 0);
}

void CMarkPlaybackPane::buttonClicked (juce::Button* button)
{
    if (m_pRecord == nullptr)
        return;
    TPlayback& p = *m_pRecord;
    // each box's bit follows its tick
    const auto setBit = [&p] (uint8_t bit, bool on) { p.flags = (uint8_t) (on ? (p.flags | bit) : (p.flags & ~bit)); };
    if (button == &m_attackBox)
        setBit (kAttackBit, m_attackBox.getToggleState());
    else if (button == &m_durationBox)
        setBit (kDurationBit, m_durationBox.getToggleState());
    else if (button == &m_pauseBox)
        setBit (kPauseBit, m_pauseBox.getToggleState());
    else if (button == &m_velocityBox)
    {
        setBit (kVelocityBit, m_velocityBox.getToggleState());
        // Unticking velocity also returns its kind to the first, which ShowVelocityKinds then
        // displays.
        if ((p.flags & kVelocityBit) == 0)
            p.velocityType = 0;
    }
    else if (button == &m_tremoloBox)
    {
        if (m_tremoloBox.getToggleState())
        {
            // A count of 0 would store 0, which means no tremolo, so ticking the box supplies one:
            // indices 19 to 22 give 1 to 4 (21 gives 3), others give 2.
            if (m_repeats.GetValue() == 0)
                m_repeats.SetValue (p.index >= 19 && p.index <= 22 ? p.index - 18 : 2);
            const int n = m_repeats.GetValue();
            p.tremolo = (int8_t) (m_unmeasured.getToggleState() ? -n : n);
        }
        else
        {
            p.tremolo = 0;
            m_repeats.SetValue (0);
        }
    }
    else if (button == &m_measured || button == &m_unmeasured)
    {
        const bool un = button == &m_unmeasured;
        m_measured.setToggleState (! un, juce::dontSendNotification);
        m_unmeasured.setToggleState (un, juce::dontSendNotification);
        // Only the sign changes with the kind: with 3 repeats, "Unmeasured" stores -3 and
        // "Measured" 3.
        const int n = m_repeats.GetValue();
        p.tremolo = (int8_t) (un ? -n : n);
    }
    else if (button == &m_startBtn || button == &m_endBtn)
    {
        // The lists still show the end being left, so they are saved before m_end switches; the
        // other way round they would overwrite the end being opened.
        SaveMidiLists();
        m_end = button == &m_endBtn ? 1 : 0;
        m_startBtn.setToggleState (m_end == 0, juce::dontSendNotification);
        m_endBtn.setToggleState (m_end == 1, juce::dontSendNotification);
        ShowEndFields();
        // The one channel serves both ends and can be changed only while note start is shown.
        m_channelList.setEnabled (m_end == 0);
        // A full reload rather than a new selection, because the other end may name another bank
        // and so need another program list.
        LoadMidiLists (gDocManager.GetCurrentTrackIndex(), gDocManager.GetCurrentVoice());
    }
    else if (button == &m_trackBox && m_trackBox.getToggleState())
        m_scoreBox.setToggleState (false, juce::dontSendNotification);
    else if (button == &m_scoreBox && m_scoreBox.getToggleState())
        m_trackBox.setToggleState (false, juce::dontSendNotification);
    for (int i = 0; i < 3; ++i)
        if (button == &m_velKinds[i])
            p.velocityType = (uint8_t) i;
    // Run after every click, so clicking the kind already chosen cannot leave all three unticked.
    ShowVelocityKinds();
    WriteBack();
}

void CMarkPlaybackPane::labelTextChanged (juce::Label* label)
{
    if (m_pRecord == nullptr)
        return;
    TPlayback& p = *m_pRecord;
    auto* field = dynamic_cast<CNumeric*> (label);
    if (field == nullptr)
        return;
    const int v = field->GetValue();
    // Puts the value as read back into the field, so that the display and the record agree.
    field->SetValue (v);
    // Decides where offset, controller value and key switch velocity go. A new repeat count keeps
    // the stored kind: 4 typed over -2 becomes -4.
    const bool end = m_end != 0;
    if (field == &m_attackFrom)
        p.attackFromValue = (int16_t) v;
    else if (field == &m_attackTo)
        p.attackToValue = (int16_t) v;
    else if (field == &m_duration)
        p.durValue = (int16_t) v;
    else if (field == &m_velocity)
        p.velValue = (int16_t) v;
    else if (field == &m_pause)
        p.pauseValue = (uint8_t) v;
    else if (field == &m_repeats)
        p.tremolo = (int8_t) (p.tremolo < 0 ? -v : v);
    else if (field == &m_offset)
        (end ? p.offsetClock1 : p.offsetClock0) = (int8_t) v;
    else if (field == &m_ctrlValue)
        (end ? p.ctrlValue1 : p.ctrlValue0) = (uint8_t) v;
    else if (field == &m_ksVelocity)
        (end ? p.keySwitchVel1 : p.keySwitchVel0) = (uint8_t) v;
    WriteBack();
}

// Any list changing saves all of them, so the handler need not know which one it was.
void CMarkPlaybackPane::comboBoxChanged (juce::ComboBox*)
{
    juce::Component::unfocusAllComponents();
    SaveMidiLists();
    if (m_pRecord != nullptr)
    {
        // The bank may have changed, so the program list is rebuilt for m_bank and the program
        // number just saved is selected again. Saving first matters, since the refill replaces the
        // items the choice was read from.
        m_sound.FillPrograms (&m_programList, m_bank);
        SetProgramCombo (&m_programList, m_end != 0 ? m_pRecord->prgSwitch1 : m_pRecord->prgSwitch0);
    }
    WriteBack();
}

void CMarkPlaybackPane::WriteBack()
{
    // the inspector's edits go to the track at once and are not undoable; a dialog copies back itself
    CScore* s = gActiveScore;
    // A negative table index means the record has no place in the track's table, so there is
    // nothing to write to.
    if (m_bDialog || m_tableIndex < 0 || m_pRecord == nullptr || s == nullptr || s->IsEmpty())
        return;
    const int t = gDocManager.GetCurrentTrackIndex();
    if (t < 0 || t >= s->GetNumTracks())
        return;
    // a part's track stands for the main score's, which is saved: both take it
    CTrack* shown = s->GetTrack (t);
    CTrack* main = gDocManager.GetMainTrack (t);
    shown->SetPlayback (m_tableIndex, m_pRecord);
    // When the shown track is itself the main score's, the record is set once only.
    if (main != nullptr && main != shown)
        main->SetPlayback (m_tableIndex, m_pRecord);
    // The change marks are set on the main score even while a part is shown.
    if (CScore* owner = gMainScore)
    {
        owner->m_bModified = true;
        owner->m_bAutoSaveDirty = true;
    }
}
