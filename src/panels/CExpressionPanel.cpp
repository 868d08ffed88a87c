/*
 * Edits the playback settings of the current track's expressions, its sixteen dynamic levels and
 * its volume controller. Refresh copies the track's values into m_expressionPlayback and the
 * controls; the handlers then change the record of the chosen slot, m_curExpression, and call
 * ShowRecord, which redraws the controls and writes a changed record to the shown track and its
 * main-score track. Those writes bypass the undo list, while copying an expression, copying
 * settings to all tracks and applying settings to existing marks go through a task. MIDI lists
 * depend on the track's sound and the record's bank, so they are refilled when the slot or bank
 * changes.
 */
#include "panels/CExpressionPanel.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include <memory>
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "audio/CDevices.h"
#include "commands/CDocManager.h"
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "libraries/CExpressionLib.h"
#include "panels/CDragExprFrame.h"
#include "panels/CInfoPanel.h"
#include "panels/InspectorDrawing.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"
#include "views/ExpressionMenu.h"

namespace
{
constexpr uint8_t kExprDurationBit = 0x02;
constexpr uint8_t kExprVelocityBit = 0x04;

// The current track as the active score has it, which may be a linked part. Null without a score
// or with an empty one, so callers must test the result.
CTrack* ExpressionTrack()
{
    CScore* s = gActiveScore;
    return s != nullptr && ! s->IsEmpty() ? s->GetTrack (gDocManager.GetCurrentTrackIndex()) : nullptr;
}

// The shown track and, for a linked part, its main-score track: both take a direct write.
template <typename F>
void ForShownAndMain (F&& f)
{
    // On a main score the shown track and the main track are the same object, and the test below
    // keeps f from running on it twice. The modified and autosave marks go on the main score even
    // when the edit was made in a part.
    CTrack* shown = ExpressionTrack();
    if (shown == nullptr)
        return;
    f (*shown);
    CTrack* main = gDocManager.GetMainTrack (gDocManager.GetCurrentTrackIndex());
    if (main != nullptr && main != shown)
        f (*main);
    if (gMainScore != nullptr)
    {
        gMainScore->m_bModified = true;
        gMainScore->m_bAutoSaveDirty = true;
    }
}

// Slots 0 to 5 are the fixed expressions and 8 to 15 the custom ones. Slots 6 and 7 have no
// visible button, so the loops over all 16 slots skip them with this test.
bool IsShownSlot (int slot) { return (slot >= 0 && slot <= 5) || (slot >= 8 && slot <= 15); }
} // namespace

void CDynamicPane::paint (juce::Graphics& g)
{
    CSectionPane::paint (g);
    g.setFont (InspectorMusicFont (16.0f));
    g.setColour (juce::Colours::silver);
    // The grid must match the number fields placed in BuildPlaybackControls: eight per row, 33
    // apart, in two rows. Glyph 9 is drawn at x 43, y 74, just above its field at y 100.
    for (int j = 0; j < kNumDynamicKinds; ++j)
        g.drawText (juce::String::charToString ((juce::juce_wchar) gDynamicGlyphs[j].code), 10 + 33 * (j % 8),
                    (j < 8 ? 40 : 90) - 16, 34, 20, juce::Justification::centredBottom, false);
}

void CHLine::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffb0b0b0));
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
}

void CTrackExpressionTask::UndoRedo()
{
    // The base call restores the tracks first; a refresh before it would show the values from
    // before the undo or redo.
    CScoreTask::UndoRedo();
    if (gInfoPanel != nullptr)
        gInfoPanel->Refresh();
}

// Saves the tracks as they are now, so it has to be called before the tracks are changed. The
// score takes over the task, and the returned pointer is only for looking at it. Null means there
// is no main score or the saving failed, and then no undo step was added.
CTrackExpressionTask* CTrackExpressionTask::Push (const juce::String& name)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return nullptr;
    auto task = std::make_unique<CTrackExpressionTask>();
    task->Begin (main, name);
    task->SaveTracks();
    task->SetUpdateAll (true);
    if (! task->SavedOK())
        return nullptr;
    CTrackExpressionTask* pushed = task.get();
    main->AddTask (task.release());
    return pushed;
}

CExpressionPanel::CExpressionPanel()
{
    setName ("Expressions");
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    // The panel owns the drag frame, and gDragExprFrame merely points to it for the expression
    // buttons and whatever receives the drop.
    m_dragFrame = std::make_unique<CDragExprFrame>();
    gDragExprFrame = m_dragFrame.get();
    // The order matters: the first call puts m_editSection on the panel and adds the list frame,
    // and the second adds its groups to that same section.
    BuildExpressionList();
    BuildPlaybackControls();
    m_curExpression = 0;
}

CExpressionPanel::~CExpressionPanel()
{
    // Cleared only if it still points to this panel's frame, so that a frame set by another panel
    // stays in use.
    if (gDragExprFrame == m_dragFrame.get())
        gDragExprFrame = nullptr;
    for (auto* list : { &m_channelList, &m_bankList, &m_programList, &m_keySwitchList, &m_controllerList, &m_volumeList })
        list->removeListener (this);
    // JUCE expects a component to let go of its look-and-feel before it is destroyed.
    setLookAndFeel (nullptr);
}

void CExpressionPanel::BuildExpressionList()
{
    m_editSection.m_title = "Edit Expressions";
    AddChildInRect (&m_editSection, { 8, 8, 280, 530 });
    CSectionPane& p = m_editSection;
    p.AddGroupBox (&m_listFrame, { 6, 18, 268, 170 }, false, {});
    for (int i = 0; i < 16; ++i)
    {
        CExprRadioBtn& b = m_exprButtons[i];
        b.m_exprIndex = i;
        // A click must not flip the button by itself: ShowRecord sets all the toggle states from
        // m_curExpression, which keeps exactly one slot marked.
        b.setClickingTogglesState (false);
        if (! IsShownSlot (i))
            continue;
        const bool fixed = i < 6;
        // Fixed slots fill two columns of three, custom slots two columns of four. Slot 4 lands in
        // column 1, row 1 at y 58; slot 13 in column 1, row 1 at y 128 with the caption "custom
        // 6". These captions last until Refresh puts in the track's names.
        const int column = fixed ? i / 3 : (i - 8) / 4, row = fixed ? i % 3 : (i - 8) % 4;
        const int y = fixed ? 40 + 18 * row : 110 + 18 * row;
        const juce::String caption = fixed ? juce::String (gArticulationNames[i]) : "custom " + juce::String (i - 7);
        p.AddButton (&b, this, { column == 0 ? 16 : 146, y, 116, 16 }, false, caption);
    }
    m_exprButtons[0].setToggleState (true, juce::dontSendNotification);
    p.AddChildInRect (&m_separator, { 16, 102, p.getWidth() - 32, 1 });
    const juce::Font font = CTheme::UIFont (15.0f);
    const int w = font.getStringWidth (TRANS ("Apply"));
    p.AddButton (&m_applyBtn, this, { m_listFrame.getRight() - w - 14, m_listFrame.getBottom() + 11, w + 20, 21 }, false,
                 TRANS ("Apply"));
}

void CExpressionPanel::BuildPlaybackControls()
{
    CSectionPane& p = m_editSection;
    const juce::Font font = CTheme::UIFont (15.0f);
    // The widest of the three translated captions sets the x of both number fields, so they line
    // up in any language.
    const int L = juce::jmax (font.getStringWidth (TRANS ("Attack from")), font.getStringWidth (TRANS ("Duration to")),
                              font.getStringWidth (TRANS ("Velocity with")));
    const int vx = L + (gPrefs.m_language == 9 ? 10 : 34);
    p.AddGroupBox (&m_alterGroup, { 6, 204, 268, 120 }, false, TRANS ("Alter Notes"));
    p.AddButton (&m_durationBox, this, { 16, 224, 120, 16 }, false, TRANS ("Duration to"));
    p.AddNumeric (&m_duration, this, { vx, 223, 30, 19 }, false, false);
    p.AddLabel (&m_percentLabel, { vx + 34, 223, 120, 19 }, false, TRANS ("% of note value"), 1);
    p.AddButton (&m_velocityBox, this, { 16, 244, 120, 16 }, false, TRANS ("Velocity with"));
    p.AddNumeric (&m_velocity, this, { vx, 243, 30, 19 }, false, false);
    const char* kinds[3] = { "Add to velocity", "Set velocity", "Scale velocity by" };
    for (int i = 0; i < 3; ++i)
    {
        p.AddButton (&m_velKinds[i], this, { 32, 264 + 18 * i, 150, 16 }, false, TRANS (kinds[i]));
        m_velKinds[i].setClickingTogglesState (false);
    }
    // The ranges also protect the narrow fields the values end up in: a duration up to 200 fits
    // the unsigned byte of a mark's playback, and a velocity of -127 to 127 fits its signed byte.
    m_duration.SetRange (0, 200);
    m_velocity.SetRange (-127, 127);

    p.AddGroupBox (&m_sendGroup, { 6, 334, 268, 190 }, false, TRANS ("Send MIDI"));
    const char* captions[5] = { "Use Channel", "Bank Change", "Prg Change", "Key Switch", "Controller" };
    int K = 0;
    for (const char* c : captions)
        K = juce::jmax (K, font.getStringWidth (TRANS (c) + ":"));
    p.AddLabel (&m_offsetLabel, { 8, 354, K + 18, 19 }, false, TRANS ("Offset by") + ":", 2);
    p.AddNumeric (&m_offset, this, { K + 28, 354, 30, 19 }, false, false);
    p.AddLabel (&m_clocksLabel, { K + 62, 354, 60, 19 }, false, TRANS ("clocks"), 1);
    m_offset.SetRange (-127, 127);
    // Must stay in the order of captions, since the loop pairs lists and labels by index. The
    // width is limited so that a list ends at x 264 at most: with K at 100 it starts at 128 and is
    // 136 wide.
    CComboPopupBox* lists[5] = { &m_channelList, &m_bankList, &m_programList, &m_keySwitchList, &m_controllerList };
    for (int i = 0; i < 5; ++i)
    {
        p.AddLabel (&m_listLabels[i], { 8, 384 + 22 * i, K + 18, 19 }, false, TRANS (captions[i]) + ":", 2);
        p.AddComboBox (lists[i], this, { K + 28, 384 + 22 * i, juce::jmin (160, 236 - K), 19 }, false);
    }
    const int valueY = 384 + 22 * 4 + 20;
    p.AddLabel (&m_valueLabel, { K + 28, valueY, 60, 19 }, false, TRANS ("Value") + ":", 1);
    p.AddNumeric (&m_ctrlValue, this, { K + 90, valueY, 30, 19 }, false, false);
    m_ctrlValue.SetRange (0, 127);

    m_dynamicSection.m_title = "Edit Dynamics";
    AddChildInRect (&m_dynamicSection, { 8, 546, 280, 160 });
    for (int j = 0; j < 16; ++j)
    {
        m_dynamicSection.AddNumeric (&m_dynamics[j], this, { 10 + 33 * (j % 8), j < 8 ? 50 : 100, 30, 19 }, false, false);
        m_dynamics[j].SetRange (1, 127);
    }
    m_dynamicSection.AddLabel (&m_volumeLabel, { 10, 130, 96, 19 }, false, TRANS ("Volume controller") + ":", 1);
    m_dynamicSection.AddComboBox (&m_volumeList, this, { 109, 130, 280 - 10 - 109, 20 }, false);
}

void CExpressionPanel::Refresh()
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const bool filled = ! s->IsEmpty();
    for (auto* child : getChildren())
        child->setEnabled (filled);
    if (! filled)
    {
        // An empty score has no track to read, so the records are zeroed; otherwise the disabled
        // controls would go on showing the previous score's values.
        std::memset ((void*) m_expressionPlayback, 0, sizeof m_expressionPlayback);
        ShowRecord (false);
        return;
    }
    CTrack* t = ExpressionTrack();
    if (t == nullptr)
        return;
    for (int j = 0; j < 16; ++j)
    {
        m_dynamics[j].SetRange (1, 127);
        m_dynamics[j].SetValue (t->m_dynamics[j]);
    }
    for (int i = 0; i < 16; ++i)
    {
        if (! IsShownSlot (i))
            continue;
        const juce::String name = t->GetExpressionName (i);
        // a fixed expression that a file left unnamed keeps its standard name
        m_exprButtons[i].setButtonText (name.isEmpty() && i < 6 ? juce::String (gArticulationNames[i]) : name);
        m_exprButtons[i].m_exprIndex = i;
        t->GetExpression (i, &m_expressionPlayback[i]);
    }
    // Comes after the loop above because the lists are selected from the record of the chosen
    // slot, which that loop has just loaded.
    LoadMidiLists();
    ShowRecord (false); // showing changes nothing in the score
}

void CExpressionPanel::LoadMidiLists()
{
    CTrack* t = ExpressionTrack();
    if (t == nullptr)
        return;
    m_sound.Load (t, 0);
    const TPlayback& r = Record();
    // bankIndex0 counts from 1, with 0 for no bank change: a value of 3 asks for bank entry 2.
    // Without a bank the program list is filled for the bank of the track's own sound.
    const int bank = r.bankIndex0 > 0 ? gDevices.GetBankSelect (m_sound.deviceId, m_sound.libraryIndex, r.bankIndex0 - 1)
                                      : m_sound.bankWord;
    m_sound.FillChannels (&m_channelList);
    FillBankCombo (&m_bankList, m_sound.deviceId, m_sound.libraryIndex);
    m_sound.FillPrograms (&m_programList, bank);
    m_sound.FillKeySwitches (&m_keySwitchList);
    m_sound.FillControllers (&m_controllerList);
    // Selections are made only after all five lists have been filled, as each one picks an entry
    // of its list.
    SetChannelCombo (&m_channelList, r.channelNumber);
    SetBankCombo (&m_bankList, r.bankIndex0);
    SetProgramCombo (&m_programList, r.prgSwitch0);
    SetNoteCombo (&m_keySwitchList, r.keySwitch0);
    SetControllerCombo (&m_controllerList, r.ctrlNum0);
    FillControllerCombo (&m_volumeList, m_sound.deviceId, m_sound.libraryIndex, m_sound.name,
                         reinterpret_cast<const uint8_t*> (m_sound.soundId), TRANS ("Default"), gPrefs.m_bShowAllPopupNames != 0);
    // Entry 0 is "Default", kept in the track as -1, so controller 7 is entry 8. comboBoxChanged
    // does the reverse.
    SetControllerCombo (&m_volumeList, t->m_volumeController < 0 ? 0 : t->m_volumeController + 1);
}

// Redraws the controls from the record of the chosen slot. With store set it also writes the
// record to the tracks, so handlers change the record first and then call this; Refresh passes
// false so that merely showing a track cannot mark the score as modified.
void CExpressionPanel::ShowRecord (bool store)
{
    TPlayback& r = Record();
    m_durationBox.setToggleState ((r.flags & kExprDurationBit) != 0, juce::dontSendNotification);
    m_velocityBox.setToggleState ((r.flags & kExprVelocityBit) != 0, juce::dontSendNotification);
    // With the velocity bit off, a stored record has kind 0. Picking "Scale velocity by" while the
    // velocity box is unchecked therefore falls back to the first kind.
    if ((r.flags & kExprVelocityBit) == 0 && store)
        r.velocityType = 0;
    m_duration.SetValue (r.durValue);
    m_velocity.SetValue (r.velValue);
    m_offset.SetValue (r.offsetClock0);
    m_ctrlValue.SetValue (r.ctrlValue0);
    for (int i = 0; i < 3; ++i)
        m_velKinds[i].setToggleState (i == r.velocityType, juce::dontSendNotification);
    for (int i = 0; i < 16; ++i)
        m_exprButtons[i].setToggleState (i == m_curExpression, juce::dontSendNotification);
    CScore* s = gActiveScore;
    if (! store || s == nullptr || s->IsEmpty())
        return;
    // stored at once, outside the undo list; an unchanged record leaves the score unmodified
    const int slot = m_curExpression;
    TPlayback stored {};
    // The comparison covers the whole record byte by byte. Clicking through the slots calls this
    // function too, and without the test each click would mark the score as modified.
    if (CTrack* t = ExpressionTrack(); t != nullptr && t->GetExpression (slot, &stored) && std::memcmp (&stored, &r, sizeof r) == 0)
        return;
    ForShownAndMain ([&r, slot] (CTrack& t) { t.SetExpression (slot, &r); });
}

void CExpressionPanel::CopyExpression (int slot, int menuItem)
{
    CTrack* t = gDocManager.GetMainTrack (gDocManager.GetCurrentTrackIndex());
    // A result of 0 or less means that nothing was chosen. Item 1 leaves def at its default, which
    // resets the slot, and items from kFirstExpressionItem on are library entries counted from 0.
    if (t == nullptr || menuItem <= 0)
        return;
    TExpressionDef def;
    if (menuItem != 1)
    {
        if (! juce::isPositiveAndBelow (menuItem - kFirstExpressionItem, gExpressionLib.GetCount()))
            return;
        GetExpressionDef (def, gExpressionLib, menuItem - kFirstExpressionItem);
    }
    // The undo step has to save the tracks before the next line changes them. It belongs to the
    // main score; the shown part's track gets the same definition directly.
    CTrackExpressionTask::Push ("Copy expression");
    t->SetExpressionDef (slot, def);
    if (CTrack* shown = ExpressionTrack(); shown != nullptr && shown != t)
        shown->SetExpressionDef (slot, def);
    // Reloads the button's name and the slot's playback record from the track, which the new
    // definition has replaced.
    Refresh();
}

void CExpressionPanel::buttonClicked (juce::Button* b)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    TPlayback& r = Record();
    for (int i = 0; i < 16; ++i)
        if (b == &m_exprButtons[i])
        {
            m_curExpression = i;
            // The new slot may use another bank, which changes the programs on offer, so the lists
            // are refilled before the record is shown.
            LoadMidiLists();
            ShowRecord();
            const CExprRadioBtn& button = m_exprButtons[i];
            const bool menu = button.m_mouseDownMods.isPopupMenu() || button.m_clickCount >= 2;
            // A right click or double click opens the library menu, but only on custom slots; the
            // fixed expressions cannot be replaced this way.
            if (menu && i >= 6)
            {
                const auto at = button.localPointToGlobal (juce::Point<int> (button.m_mouseDownPos[0], button.m_mouseDownPos[1]));
                CopyExpression (i, ShowExpressionMenu (at, false, true));
            }
            // X11 reports no Control key: a middle click stands for the Control-click audition
            else if (button.m_mouseDownMods.isMiddleButtonDown())
                if (CTrack* t = ExpressionTrack())
                    t->SendExpressionSwitch (i, nullptr);
            return;
        }
    if (b == &m_applyBtn)
    {
        ApplyToItems (true, false);
        return;
    }
    if (b == &m_durationBox)
        r.flags ^= kExprDurationBit;
    else if (b == &m_velocityBox)
        r.flags ^= kExprVelocityBit;
    for (int i = 0; i < 3; ++i)
        if (b == &m_velKinds[i])
            r.velocityType = (uint8_t) i;
    ShowRecord();
}

void CExpressionPanel::labelTextChanged (juce::Label* l)
{
    auto* field = dynamic_cast<CNumeric*> (l);
    CScore* s = gActiveScore;
    if (field == nullptr || s == nullptr || s->IsEmpty())
        return;
    // Text that is empty or holds anything but digits and minus signs never reaches the record;
    // ShowRecord puts the record's own values back in its fields.
    if (field->getText().trim().isEmpty() || ! field->getText().trim().containsOnly ("-0123456789"))
    {
        ShowRecord();
        return;
    }
    const int v = field->GetValue();
    field->SetValue (v);
    TPlayback& r = Record();
    if (field == &m_duration)
        r.durValue = (int16_t) v;
    else if (field == &m_velocity)
        r.velValue = (int16_t) v;
    else if (field == &m_offset)
        r.offsetClock0 = (int8_t) v;
    else if (field == &m_ctrlValue)
        r.ctrlValue0 = (uint8_t) v;
    for (int j = 0; j < 16; ++j)
        if (field == &m_dynamics[j])
        {
            // With the command flag set, the level goes to all tracks of the shown score and, from
            // a part, to all tracks of the main score as well. The ForShownAndMain call that
            // follows is still needed then, because it marks the main score as modified.
            if (gFlags[kFlagCommand] != 0)
            {
                for (int i = 0; i < s->GetNumTracks(); ++i)
                    s->GetTrack (i)->m_dynamics[j] = v;
                if (gMainScore != nullptr && gMainScore != s)
                    for (int i = 0; i < gMainScore->GetNumTracks(); ++i)
                        gMainScore->GetTrack (i)->m_dynamics[j] = v;
            }
            ForShownAndMain ([j, v] (CTrack& t) { t.m_dynamics[j] = v; });
        }
    ShowRecord();
}

void CExpressionPanel::comboBoxChanged (juce::ComboBox* c)
{
    juce::Component::unfocusAllComponents();
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    if (c == &m_volumeList)
    {
        const int v = GetControllerCombo (&m_volumeList);
        // Entry 0 or no selection gives -1, the track's default; entry 8 gives controller 7.
        const int controller = v <= 0 ? -1 : v - 1;
        const int current = gDocManager.GetCurrentTrackIndex();
        for (int i = 0; i < s->GetNumTracks(); ++i)
            if (i == current || gFlags[kFlagCommand] != 0)
            {
                s->GetTrack (i)->SetVolumeController (controller);
                if (CTrack* main = s->GetMainTrack (i))
                    main->SetVolumeController (controller);
            }
        ShowRecord();
        return;
    }
    TPlayback& r = Record();
    // All five lists are read again, whichever one changed, as they already agree with the record.
    // The lower limit of 0 turns a missing selection into "none".
    r.channelNumber = (int8_t) juce::jmax (0, GetChannelCombo (&m_channelList));
    r.bankIndex0 = (uint8_t) juce::jmax (0, GetBankCombo (&m_bankList));
    r.prgSwitch0 = (int8_t) juce::jmax (0, GetProgramCombo (&m_programList));
    r.keySwitch0 = (int8_t) juce::jmax (0, GetNoteCombo (&m_keySwitchList));
    r.ctrlNum0 = (int8_t) juce::jmax (0, GetControllerCombo (&m_controllerList));
    if (c == &m_bankList)
    {
        const int bank = r.bankIndex0 > 0 ? gDevices.GetBankSelect (m_sound.deviceId, m_sound.libraryIndex, r.bankIndex0 - 1)
                                          : m_sound.bankWord;
        // Refilling the list drops its selection along with the old entries, so the program is
        // selected again from the record afterwards.
        m_sound.FillPrograms (&m_programList, bank);
        SetProgramCombo (&m_programList, r.prgSwitch0);
    }
    ShowRecord();
}

void CExpressionPanel::mouseDown (const juce::MouseEvent& e)
{
    CScore* s = gActiveScore;
    if (! e.mods.isPopupMenu() || s == nullptr || s->IsEmpty())
        return;
    // The menu is offered only on a main score with at least two tracks, as the copy works on the
    // main score's tracks.
    if ((s->GetMainScore() != nullptr && s->GetMainScore() != s) || s->GetNumTracks() < 2)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1, TRANS ("Copy dynamic settings to all tracks"));
    menu.addItem (2, TRANS ("Copy expression settings to all tracks"));
    const int r = CModalSeam::PopupMenu (menu);
    if (r == 1 || r == 2)
        CopySettingsToAllTracks (r == 2, r == 1);
}

void CExpressionPanel::CopySettingsToAllTracks (bool expressions, bool dynamics)
{
    CScore* s = gMainScore;
    if (s == nullptr || s->IsEmpty())
        return;
    // Saves all tracks before the loop changes them, so that one undo takes back the whole copy.
    CTrackExpressionTask::Push ("Copy settings to all tracks");
    const int v = GetControllerCombo (&m_volumeList);
    for (int i = 0; i < s->GetNumTracks(); ++i)
    {
        CTrack* t = s->GetTrack (i);
        if (dynamics)
        {
            // The source is what the panel shows, not a track: the sixteen number fields and the
            // volume list here, and the loaded records for the expressions below. Only playback
            // records are passed on for expressions.
            for (int j = 0; j < 16; ++j)
                t->m_dynamics[j] = m_dynamics[j].GetValue();
            t->SetVolumeController (v <= 0 ? -1 : v - 1);
        }
        if (expressions)
            for (int slot = 0; slot < 16; ++slot)
                if (IsShownSlot (slot))
                    t->SetExpression (slot, &m_expressionPlayback[slot]);
    }
}

// Brings marks already in the main score's current track up to date with the track's expression
// settings, matching each mark to a slot by its text. Neither parameter is used. Returns the
// number of matching marks, including those whose slot has nothing to apply.
int CExpressionPanel::ApplyToItems (bool, bool)
{
    CScore* main = gMainScore;
    CTrack* track = gDocManager.GetMainTrack (gDocManager.GetCurrentTrackIndex());
    if (main == nullptr || track == nullptr)
        return 0;
    auto task = std::make_unique<CScoreTask>();
    task->Begin (main, "Add Mark");
    CSelect* selection = gActiveScore != nullptr ? gActiveScore->GetSelection() : nullptr;
    // With a selection in the active score only selected marks are handled; with none, the whole
    // track is.
    const bool selected = selection != nullptr && ! selection->IsEmpty();
    int matched = 0;
    for (int b = 0; b < main->GetNumBars(); ++b)
    {
        CTrkBar* tb = main->GetTrkBar (track->m_number, b);
        for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, EXPRESSION_OBJ);)
        {
            if (selected && ! it->IsSelected())
                continue;
            auto* item = static_cast<CExpression*> (it);
            const int slot = track->FindExpression (item->GetText());
            if (slot < 0)
                continue;
            // The bar has to be saved before the mark in it is changed, or undo would bring back
            // the new values.
            task->SaveTrkBar (track->m_number, b);
            ++matched;
            TPlayback r {};
            track->GetExpression (slot, &r);
            const bool midi = r.prgSwitch0 > 0 || r.ctrlNum0 > 0 || r.keySwitch0 > 0 || r.bankIndex0 > 0;
            // A slot without MIDI messages, channel, duration or velocity setting leaves the
            // mark's own playback as it was.
            if (! midi && r.channelNumber <= 0 && (r.flags & (kExprDurationBit | kExprVelocityBit)) == 0)
                continue;
            item->SetSubType (0);
            if (midi)
                item->SetSubType (2);
            TExprPlayback& e = item->m_playback;
            e.bank = r.bankIndex0;
            e.prgChg = (uint8_t) r.prgSwitch0;
            e.ctrlNum = (uint8_t) r.ctrlNum0;
            e.ctrlValue = r.ctrlValue0;
            e.ksPitch = (uint8_t) r.keySwitch0;
            e.ksVelocity = r.keySwitchVel0;
            // Here 0 means no velocity change, so the kinds move up by one: "Set velocity" with
            // 100 is kind 1 and is stored as velType 2, velValue 100.
            e.velType = (r.flags & kExprVelocityBit) != 0 ? (uint8_t) (r.velocityType + 1) : 0;
            e.velValue = (int8_t) (r.velValue & 0xff);
            e.durType = (r.flags & kExprDurationBit) != 0 ? 1 : 0;
            e.durValue = (uint8_t) (r.durValue & 0xff);
        }
    }
    // Without a match the task is simply deleted at the end of the function, so no empty undo step
    // appears.
    if (matched > 0)
        main->AddTask (task.release());
    gDocManager.Repaint (false);
    return matched;
}
