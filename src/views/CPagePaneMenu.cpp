// The page context menu of a right click: the clicked item's own menu, or the edit, measure,
// text and track commands at the clicked place.
#include "views/CPagePane.h"
#include "drawing/CArtist.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "controls/CChooseDynamic.h"
#include "controls/ComboFillers.h"
#include "tasks/CTaskRunner.h"
#include "tasks/CTrkLineMapTask.h"
#include "dialogs/CGroupNamesDlg.h"
#include "items/CDynamic.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CClipboard.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/PageViewGlobals.h"

namespace
{
// Builds and carries out the menus of a right click on a page. ShowPageMenu picks one of three:
// the group name menu left of the staff, the clicked item's own menu, or the page menu, which
// BuildPageMenu fills and DoPageMenuResult executes. The chosen number is all that passes between
// those two, so an id added in one needs its case in the other. What an entry acts on comes mostly
// from the score's cursor, which is read again after the menu closes; the click point only places
// text, expressions and dialogs.
enum EPageMenuId
{
    kSolo = 5, kMute = 6, kClearSoloMute = 7, kChooseInstrument = 8, kShowInstrument = 9, kShowInspector = 10,
    kDuplicateAbove = 11, kDuplicateBelow = 12, kStaffMap = 13, kHideStaff = 14, kShowHiddenStaves = 15,
    kLockStaff = 30, kAddChordRow = 31,
    kDoubleBarline = 42, kStartRepeat = 43, kEndRepeat = 44, kFinalBarline = 45,
    // Bases of number ranges: the channel, or the number of the chosen switch, is added to them
    // and taken off again in DoPageMenuResult. A new id must stay clear of 100 to 116, 1000 to
    // 1128 and 2000 to 2128.
    kChannelDefault = 100, kByController = 1000, kByKeySwitch = 2000,
    // The four text entries must stay consecutive from kTextMeasure, because DoPageMenuResult uses
    // the distance from it as the text tool's number: 5000 gives 0 and 5003 gives 3.
    kTextMeasure = 5000, kPageText = 5003, kExpression = 5004, kDynamic = 5005
};

// The dots are added after the translation, so the translation tables are searched for the label
// without them.
juce::String Dots (const char* label) { return TRANS (label) + "..."; }

// The cursor's voice, or -1 while the cursor shows all voices.
int MenuVoice (const TScoreCursor& c) { return c.m_bAllVoices != 0 ? -1 : c.m_voice; }

// Whether any measure of the cursor's system holds, in the cursor's track, an item on the
// cursor's staff row (MIDI data and key signatures do not count).
bool SystemRowHoldsItems (CScore& s, const TScoreCursor& c)
{
    CLine* line = c.m_pLine;
    // With no system to look through the row counts as occupied, which keeps "Hide Staff"
    // disabled.
    if (line == nullptr)
        return true;
    for (int b = line->m_firstBar; b < line->m_firstBar + line->m_numBars; ++b)
    {
        CTrkBar* tb = s.GetTrkBar (c.m_track, b);
        if (tb == nullptr)
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            if (it->IsData() || it->IsKeySig())
                continue;
            auto* bi = static_cast<CBarItem*> (it);
            // An item that starts on another row and ends on this one occupies it too.
            if (bi->GetStaff() == c.m_staffRow || bi->GetEndStaff() == c.m_staffRow)
                return true;
        }
    }
    return false;
}
} // namespace

// Tracks and ticks come from the caller, but the staff entries are built from the cursor of
// gActiveScore, so the cursor should be on the track passed in. During playback the entries that
// would change the score's structure or instruments are left out.
void AddTrackMenuItems (juce::PopupMenu& menu, CTrack* track, int voice)
{
    CScore* s = gActiveScore;
    if (s == nullptr || track == nullptr)
        return;
    const bool stopped = gFlags[kFlagSeqRunning] == 0;
    menu.addSeparator();
    menu.addItem (kSolo, TRANS ("Solo Track"), true, track->IsSoloed (voice));
    menu.addItem (kMute, TRANS ("Mute Track"), true, track->IsMuted (voice));
    menu.addItem (kClearSoloMute, TRANS ("Clear Solo and Mute on all tracks"));
    if (stopped)
    {
        // a linked part score adds no tracks
        const bool main = s->GetMainScore() == nullptr;
        menu.addItem (kDuplicateAbove, TRANS ("Duplicate Track Above"), main);
        menu.addItem (kDuplicateBelow, TRANS ("Duplicate Track Below"), main);
    }
    const TScoreCursor c = s->GetCursor();
    CStaff* st = c.m_pStaff;
    // Hiding rows and giving them channels of their own makes sense only for a staff of several
    // rows, and is offered only in the main score.
    if (st != nullptr && st->GetNumStaves() > 1 && s->GetMainScore() == nullptr)
    {
        menu.addSeparator();
        if (stopped)
        {
            // m_channels is indexed by staff row, 0 to 7; DoPageMenuResult clamps the same way, so
            // the tick and the change concern the same entry.
            const int row = std::clamp (c.m_staffRow, 0, 7);
            juce::PopupMenu channels;
            channels.addItem (kChannelDefault, TRANS ("Default"), true, track->m_channels[row] == 0);
            // A stored 0 means the default and 1 to 16 a channel, so channel 3 has the id 103.
            for (int ch = 1; ch <= 16; ++ch)
                channels.addItem (kChannelDefault + ch, TRANS ("Channel") + " " + juce::String (ch), true,
                                  track->m_channels[row] == ch);
            menu.addSubMenu (TRANS ("Set Playback Channel"), channels);

            int visible = 0;
            for (int i = 0; i < st->GetNumStaves(); ++i)
                visible += st->m_staffHidden[i] == 0 ? 1 : 0;
            // The last visible row can't be hidden. The test covers the whole system, while
            // HideCursorStaffRow looks only at the cursor's measure.
            menu.addItem (kHideStaff, TRANS ("Hide Staff"), visible > 1 && ! SystemRowHoldsItems (*s, c));
            bool anyHidden = false;
            // Looks at every staff of the system, not just the cursor's, because the command shows
            // the hidden rows of them all.
            if (CLine* line = c.m_pLine)
                for (int i = 0; i < line->m_numStaves && ! anyHidden; ++i)
                    if (CStaff* other = line->GetStaff (i))
                        for (int r = 0; r < other->GetNumStaves(); ++r)
                            anyHidden = anyHidden || other->m_staffHidden[r] != 0;
            menu.addItem (kShowHiddenStaves, TRANS ("Show Hidden Staves"), anyHidden);
            // the commands of the menu act on the current chain: the cursor's track bar's
        }
    }
    menu.addSeparator();
    menu.addItem (kShowInspector, TRANS ("Show Track's Inspector"));
    if (stopped)
        menu.addItem (kChooseInstrument, TRANS ("Choose Track's Instrument"));
    // The same limit is tested again in DoPageMenuResult before the window opens; the two must
    // agree.
    menu.addItem (kShowInstrument, TRANS ("Show Track's Instrument"), track->m_voices[0].deviceId >= 2000);
    menu.addSeparator();
}

juce::PopupMenu CPagePane::BuildPageMenu (bool trackEntriesOnly)
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    CScore* s = GetScore();
    if (s == nullptr)
        return menu;
    const TScoreCursor& c = s->GetCursor();
    // During playback only the track rows remain; ShowPageMenu passes the sequencer's state here.
    if (trackEntriesOnly)
    {
        AddTrackMenuItems (menu, c.m_pTrack, MenuVoice (c));
        return menu;
    }
    CSelect* sel = s->GetSelection();
    const bool selected = sel != nullptr && ! sel->IsEmpty();

    juce::PopupMenu edit;
    // These entries carry the program's own command numbers, which DoPageMenuResult hands on to
    // DoCommand unchanged.
    edit.addItem (kCmdCut, TRANS ("Cut"), selected);
    edit.addItem (kCmdCopy, TRANS ("Copy"), selected);
    edit.addItem (kCmdClear, TRANS ("Clear"), selected);
    // Offered only with nothing selected.
    edit.addItem (kCmdPaste, TRANS ("Paste"), ! selected && gClipboard.HasData());
    edit.addSeparator();
    edit.addItem (kCmdMakeVisible, TRANS ("Make Symbol Visible"), selected);
    edit.addItem (kCmdMakeInvisible, TRANS ("Make Symbol Invisible"), selected);
    edit.addItem (kCmdSetColor, Dots ("Set Symbol Color"), selected);
    edit.addItem (kCmdSetPlaybackTime, Dots ("Set Symbol Playback Time"), selected);
    menu.addSubMenu (TRANS ("Edit"), edit);

    juce::PopupMenu measure;
    measure.addItem (kCmdSetKeySignature, Dots ("Key Signature"));
    measure.addItem (kCmdSetTimeSignature, Dots ("Time Signature"));
    measure.addItem (kCmdSetTempo, Dots ("Tempo"));
    measure.addSeparator();
    measure.addItem (kCmdInsertMeasureBefore, TRANS ("Insert Before Current Measure"));
    measure.addItem (kCmdInsertMeasureAfterwards, TRANS ("Insert After Current Measure"));
    measure.addItem (kCmdDeleteMeasure, Dots ("Delete Measure(s)"));
    measure.addSeparator();
    measure.addItem (kDoubleBarline, TRANS ("Double Barline"));
    measure.addItem (kStartRepeat, TRANS ("Start Repeat"));
    measure.addItem (kEndRepeat, TRANS ("End Repeat"));
    measure.addItem (kFinalBarline, TRANS ("Final Barline"));
    measure.addSeparator();
    measure.addItem (kCmdLockMeasures, TRANS ("Lock Measure(s)"));
    measure.addItem (kCmdUnlockMeasures, TRANS ("Unlock Measure(s)"));
    measure.addItem (kStaffMap, Dots ("Staff Map"));
    measure.addItem (kLockStaff, TRANS ("Lock Staff"), true, c.m_pStaff != nullptr && c.m_pStaff->IsLocked());
    menu.addSubMenu (TRANS ("Measure"), measure);

    juce::PopupMenu text;
    text.addItem (kPageText, Dots ("Page"));
    text.addItem (kTextMeasure, Dots ("Measure"));
    text.addItem (kTextMeasure + 1, Dots ("System"));
    text.addItem (kTextMeasure + 2, Dots ("Rehearsal"));
    menu.addSubMenu (TRANS ("Text"), text);
    menu.addItem (kDynamic, Dots ("Dynamic"));
    menu.addItem (kExpression, Dots ("Expression"));

    menu.addSeparator();
    // Four rows are the limit: a staff with three still gets the entry, one with four does not.
    if (gToolPanelPage == kChordsPage && c.m_pStaff != nullptr && c.m_pStaff->m_numChordRows <= 3)
        menu.addItem (kAddChordRow, TRANS ("Add Chord Row"));
    menu.addSeparator();
    if (c.m_pTrack != nullptr)
    {
        // the voice's instrument switches, by controller and by key switch
        juce::PopupMenu byController, byKeySwitch;
        const int controllers = c.m_pTrack->AddControllerMenuItems (c.m_voice, byController, kByController);
        const int keySwitches = c.m_pTrack->AddKeySwitchMenuItems (c.m_voice, byKeySwitch, kByKeySwitch);
        // With neither kind of switch both submenus are left out; with only one kind, the other is
        // shown disabled.
        if (controllers > 0 || keySwitches > 0)
        {
            menu.addSubMenu (TRANS ("Insert Expression using controller"), byController, controllers > 0);
            menu.addSubMenu (TRANS ("Insert Expression using key switch"), byKeySwitch, keySwitches > 0);
        }
    }
    AddTrackMenuItems (menu, c.m_pTrack, MenuVoice (c));
    return menu;
}

// The order of the tests matters: the name column comes before the item, and the item before the
// page menu. Each of the first two returns, so just one menu opens per click.
void CPagePane::ShowPageMenu (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    TScoreCursor c = s->GetCursor();
    CStaff* st = c.m_pStaff;
    // Left of the staff: the name column's own menu.
    if (st != nullptr && e.x < st->GetLeft (c.m_pPage) + s->ScaleToScreen (20))
    {
        ShowGroupNameMenu (*this, e, c);
        return;
    }
    const bool running = gFlags[kFlagSeqRunning] != 0;
    CScoreItem* item = c.m_pItem;
    // During playback an item gets no menu of its own and the click goes on to the track entries.
    if (! running && item != nullptr && (item->IsBarAttached() || item->IsPageText()))
    {
        CSelect* sel = s->GetSelection();
        // An item under the click becomes the selection only when nothing is selected yet, so a
        // right click never replaces a selection made before.
        if (sel != nullptr && sel->IsEmpty() && item->IsBarAttached())
        {
            sel->AddItem (item, CSelect::kAllParts, c.m_pTrkBar, gArtist);
            repaint();
        }
        gDocManager.ShowItemMenu (c);
        return;
    }
    m_hoverKind = 0;
    int result = 0;
    // The cursor's row only, its top and bottom lines included.
    const bool onStaff = st != nullptr && e.y >= st->GetTopLineY (c.m_pPage, c.m_staffRow)
                         && e.y <= st->GetBottomLineY (c.m_pPage, c.m_staffRow);
    // During playback a click off the staff opens no menu. The result then stays 0, which
    // DoPageMenuResult treats like a dismissed menu, and everything is deselected.
    if (! running || onStaff)
    {
        const juce::PopupMenu menu = BuildPageMenu (running);
        gCanCloseWindow = false; // the window's close button waits for the menu
        result = CModalSeam::PopupMenu (menu);
        gCanCloseWindow = true;
    }
    c = s->GetCursor();
    DoPageMenuResult (result, e.getPosition());
}

void CPagePane::DoPageMenuResult (int result, juce::Point<int> p)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    // Read after the menu has closed. This is a copy: changing it has no effect on the score until
    // SetCursor.
    TScoreCursor c = s->GetCursor();
    const int voice = MenuVoice (c);
    switch (result)
    {
        case 0:
            gDocManager.DeselectAll();
            return;
        case kCmdCut: case kCmdCopy: case kCmdPaste: case kCmdClear: case kCmdMakeVisible: case kCmdMakeInvisible: case kCmdSetColor: case kCmdSetPlaybackTime:
        case kCmdLockMeasures: case kCmdUnlockMeasures:
            // This group passes -1 as the second argument and the next one 0; a command added here
            // has to go into the group that fits it.
            gDocManager.DoCommand (result, -1);
            return;
        case kCmdInsertMeasureBefore: case kCmdInsertMeasureAfterwards: case kCmdDeleteMeasure: case kCmdSetKeySignature: case kCmdSetTimeSignature: case kCmdSetTempo:
            gDocManager.DoCommand (result, 0);
            return;
        case kStaffMap:
        {
            auto* task = new CTrkLineMapTask();
            task->BeginCruise (s, "Staff Map", 0, 0);
            CTaskRunner::DoTask (*s, task);
            gDocManager.Repaint (false);
            return;
        }
        case kDoubleBarline: gDocManager.DoCommand (kCmdDoubleBarline, -1); return;
        case kFinalBarline: gDocManager.DoCommand (kCmdFinalBarline, -1); return;
        case kStartRepeat:
        case kEndRepeat:
            // One command serves both repeats, and the cursor's slot tells it which: 0 for the
            // start of the measure, 1023 for its end. The cursor must therefore be set before the
            // command runs.
            c.m_slot = result == kStartRepeat ? 0 : 1023;
            s->SetCursor (c);
            gDocManager.DoCommand (kCmdRepeatBarline, -1);
            return;
        case kLockStaff:
            if (CScoreTask* task = gDocManager.BeginTask ("Lock Staff"))
            {
                // Saved before the flag flips, so that undo brings back the old state. The flag is
                // toggled, which is why the menu shows a tick instead of two entries.
                task->SaveAll();
                task->SetUpdateAll (true);
                if (CStaff* st = s->GetCursor().m_pStaff)
                    st->m_flags ^= CStaff::kLocked;
                task->Update();
            }
            return;
        case kAddChordRow:
            if (CScoreTask* task = gDocManager.BeginTask ("Add Chord Row"))
            {
                task->SaveLines();
                if (CStaff* st = s->GetCursor().m_pStaff)
                    st->m_numChordRows = std::min (st->m_numChordRows + 1, 4);
                repaint();
            }
            return;
        case kSolo:
        case kMute:
            if (CTrack* t = c.m_pTrack)
            {
                // The new state is the opposite of the one the menu ticked, asked for the same
                // voice, or for all of them with -1.
                if (result == kSolo)
                    gDocManager.SetTrackSolo (c.m_track, voice, ! t->IsSoloed (voice), false, s);
                else
                    gDocManager.SetTrackMute (c.m_track, voice, ! t->IsMuted (voice), false, s);
            }
            return;
        case kClearSoloMute:
            gDocManager.SetTrackSolo (c.m_track, -1, false, true, s);
            gDocManager.SetTrackMute (c.m_track, -1, false, true, s);
            return;
        case kTextMeasure:
        case kTextMeasure + 1:
        case kTextMeasure + 2:
        case kPageText:
        {
            // the pencil's text of that kind at the click, so that it lands by the clicked
            // staff; the tool state put back
            const int mode = gCursorMode, page = gToolPanelPage, set = gToolSet, tool = gTool, extra = gToolExtra;
            gCursorMode = kPencil;
            gToolPanelPage = kTextPage;
            // Gives 0 to 3, below the tool numbers 4 and 5 for which EditText would place an
            // expression.
            gTool = result - kTextMeasure;
            EditText (p, nullptr);
            gCursorMode = mode;
            gToolPanelPage = page;
            gToolSet = set;
            gTool = tool;
            gToolExtra = extra;
            return;
        }
        case kExpression:
        {
            // the pencil's Shift-click expression at the click, the tool state put back after
            const int mode = gCursorMode, page = gToolPanelPage, tool = gTool;
            const uint8_t shift = gFlags[kFlagShift];
            gCursorMode = kPencil;
            gToolPanelPage = kTextPage;
            gTool = 4;
            // With Shift set, InsertExpression lets the user pick from the library and places the
            // choice at once. Without it, it would return a task waiting for a drag, and no mouse
            // button is down here to drag it.
            gFlags[kFlagShift] = 1;
            InsertExpression (p);
            gFlags[kFlagShift] = shift;
            gCursorMode = mode;
            gToolPanelPage = page;
            gTool = tool;
            return;
        }
        case kDynamic: InsertChosenDynamic (p); return;
        case kHideStaff: HideCursorStaffRow(); return;
        case kDuplicateAbove:
        case kDuplicateBelow:
            gDocManager.DuplicateTrack (c.m_track, result == kDuplicateBelow);
            return;
        case kShowHiddenStaves:
            if (CScoreTask* task = gDocManager.BeginTask ("Show Hidden Staff"))
            {
                task->SetUpdateAll (true);
                // The rows and distances are changed directly below, so the old state must be
                // saved first.
                task->SaveAll();
                if (CLine* line = c.m_pLine)
                {
                    for (int i = 0; i < line->m_numStaves; ++i)
                        if (CStaff* st = line->GetStaff (i))
                            for (int row = 0; row < 8; ++row)
                            {
                                st->m_staffHidden[row] = 0;
                                // A distance of 0 is replaced by 1000; any other distance is kept,
                                // so a row comes back where it was.
                                if (st->m_distance[row] == 0)
                                    st->m_distance[row] = 1000;
                            }
                    // The staves of the system are placed before the pages are formatted, so that
                    // the formatting starts from the new row positions.
                    line->LayoutStaves();
                }
                s->FormatPages (ProgramLayoutContext (s), false, false, nullptr);
                task->Update();
            }
            return;
        case kShowInstrument:
            // the plug-in's window, titled with the track's name
            if (c.m_pTrack != nullptr && c.m_pTrack->m_voices[0].deviceId >= 2000)
                CTrackDevice::ShowInstrumentWindow (*c.m_pTrack);
            return;
        case kShowInspector:
            if (gMainView != nullptr)
                gMainView->ShowPanel (CMainView::kInspector, true);
            return;
        case kChooseInstrument:
        {
            const auto screen = localPointToGlobal (p);
            // A negative voice becomes voice 0, as the chooser is given a single voice.
            gDocManager.ChooseTrackInstrument (c.m_track, std::max (0, c.m_voice), &screen);
            return;
        }
        default:
            if (result >= kChannelDefault && result <= kChannelDefault + 16)
            {
                CTrack* track = c.m_pTrack;
                if (track == nullptr)
                    return;
                if (CScoreTask* task = gDocManager.BeginTask ("Set Playback Channel"))
                {
                    task->SaveTracks();
                    // Looked up again by its number once the tracks are saved, in place of the
                    // pointer from the cursor copy.
                    track = s->GetTrack (c.m_track);
                    // The id minus its base is the value stored: 100 gives 0, the default, and 116
                    // gives channel 16.
                    if (track != nullptr)
                        track->m_channels[std::clamp (c.m_staffRow, 0, 7)] = result - kChannelDefault;
                    task->m_bUpdateLinear = true;
                }
                return;
            }
            // The difference is the number the track's own menu filler gave the entry: 1003 asks
            // for controller switch 3, 2003 for key switch 3.
            if (result >= kByController && result <= kByController + 128)
                gDocManager.DoCommand (kCmdAddControllerExpression, result - kByController);
            else if (result >= kByKeySwitch && result <= kByKeySwitch + 128)
                gDocManager.DoCommand (kCmdAddKeySwitchExpression, result - kByKeySwitch);
            return;
    }
}

void CPagePane::InsertChosenDynamic (juce::Point<int> p)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    int d = 0;
    {
        // The inner block destroys the chooser before the cursor is read and the score changes.
        CChooseDynamic chooser (false);
        d = chooser.RunAt (TRANS ("Choose Dynamic"), localPointToGlobal (p));
    }
    const TScoreCursor c = s->GetCursor();
    if (d <= 0 || c.m_pTrkBar == nullptr || c.m_pTrack == nullptr)
        return;
    // Begun only after a mark was picked and the cursor found valid, so a cancelled choice leaves
    // no undo entry.
    if (gDocManager.BeginTaskRange ("Enter Dynamic", c.m_track, c.m_bar, c.m_track, c.m_bar) == nullptr)
        return;
    // The chooser counts from 1 and the kinds from 0: choice 1 gives kind 0, and choices of 16 and
    // above give 15.
    const int kind = std::clamp (d - 1, 0, 15);
    CDynamic dyn;
    dyn.IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
    dyn.SetStaff (c.m_staffRow);
    dyn.SetKind (kind);
    // The loudness comes from the track's own table, so the same mark can have a different value
    // on another track.
    dyn.SetValue (c.m_pTrack->m_dynamics[kind]);
    dyn.SetPlayType (1);
    dyn.SetCtrlNum (7);
    // The offset depends on the cursor's staff position: -800 from position 0 upwards, none for
    // negative positions.
    dyn.SetVOffset (c.m_sPos >= 0 ? -800 : 0);
    c.m_pTrkBar->InsertItem (&dyn, false);
    gDocManager.Repaint (false);
}

void CPagePane::HideCursorStaffRow()
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    const TScoreCursor c = s->GetCursor();
    CStaff* st = c.m_pStaff;
    CTrkBar* tb = c.m_pTrkBar;
    // m_staffHidden is indexed with the row below, so a row outside 0 to 7 is refused here.
    if (st == nullptr || tb == nullptr || c.m_staffRow < 0 || c.m_staffRow >= 8)
        return;
    // A row that holds anything but MIDI data in this measure stays. Checked before the task is
    // begun, so that a refused hide leaves no undo entry.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        if (! it->IsData() && static_cast<CBarItem*> (it)->GetStaff() == c.m_staffRow)
            return;
    CScoreTask* task = gDocManager.BeginTask ("Hide Staff");
    if (task == nullptr)
        return;
    task->SetUpdateAll (true);
    task->SaveAll();
    // Set after SaveAll, so that undo shows the row again, and before FormatPages, so that the
    // pages are laid out without it.
    st->m_staffHidden[c.m_staffRow] = 1;
    s->FormatPages (ProgramLayoutContext (s), false, false, nullptr);
    task->Update();
}

bool EditGroupName (int index, juce::Point<int> screenPoint)
{
    CScore* main = gMainScore;
    TGroupName g;
    if (main == nullptr || ! main->GetGroupName (index, &g))
        return false;
    // The dialog edits the local record; a cancelled dialog returns here and the score's group
    // name stays as it was.
    if (! RunGroupNameDlg (g, false, screenPoint))
        return false;
    main->SetGroupName (index, g);
    RelayNameColumn();
    return true;
}

void RelayNameColumn()
{
    // The offsets are recalculated before the repaint, which would otherwise draw the names at
    // their old places. Without a main score the panels and views are still refreshed.
    if (gMainScore != nullptr)
        gMainScore->RecalcNameOffsets (ProgramLayoutContext (gMainScore), true);
    gDocManager.RefreshLayoutPanels();
    gDocManager.Repaint (false);
}

void ShowGroupNameMenu (CPagePane& pane, const juce::MouseEvent& e, const TScoreCursor& c)
{
    CScore* main = gMainScore;
    // Group names belong to the main score, so the menu does not open while another score is
    // active.
    if (main == nullptr || gActiveScore != main)
        return;
    int found = -1;
    // The search stops at the first group that holds the track; if groups overlap, the one with
    // the lowest index is edited or deleted.
    for (int i = 0; i < main->GetNumGroupNames() && found < 0; ++i)
    {
        TGroupName g;
        main->GetGroupName (i, &g);
        if (c.m_track >= g.topTrack && c.m_track <= g.bottomTrack)
            found = i;
    }
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // Edit and Delete need a group and Create needs none, so a track that is already in a group
    // can't be given a second one from here. It also means found is a real index in cases 1 and 2.
    menu.addItem (1, TRANS ("Edit group name"), found >= 0);
    menu.addItem (2, TRANS ("Delete group name"), found >= 0);
    menu.addItem (3, TRANS ("Create group name"), found < 0);
    gCanCloseWindow = false; // the window's close button waits for the menu
    const int result = CModalSeam::PopupMenu (menu);
    gCanCloseWindow = true;
    const auto screen = pane.localPointToGlobal (e.getPosition());
    switch (result)
    {
        // The result is not needed, because EditGroupName refreshes the name column itself after a
        // change.
        case 1: EditGroupName (found, screen); break;
        case 2:
            RemoveGroupName (found);
            gDocManager.Repaint (false);
            break;
        case 3:
        {
            TGroupName g;
            g.topTrack = c.m_track;
            // Proposes the track and the one below it, stopping at the last: with four tracks,
            // track 3 gives the range 3 to 3.
            g.bottomTrack = std::min (c.m_track + 1, main->GetNumTracks() - 1);
            // a bracket that holds the track proposes its whole range
            int first = -1, last = -1;
            // The extra comparison makes sure that the bracket's range really contains the track
            // before it replaces the proposal.
            if (c.m_pLine != nullptr && c.m_pLine->FindBracketSpan (c.m_track, &first, &last) && first <= c.m_track
                && last >= c.m_track)
            {
                g.topTrack = first;
                g.bottomTrack = last;
            }
            if (CTrack* t = main->GetTrack (c.m_track))
                g.name = t->GetName (false);
            if (RunGroupNameDlg (g, true, screen))
            {
                // The number of names is one past the last index, so the new group is added at the
                // end.
                main->SetGroupName (main->GetNumGroupNames(), g);
                RelayNameColumn();
            }
            break;
        }
        default: break;
    }
}
