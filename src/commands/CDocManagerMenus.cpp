// The menu-group handlers: File, Edit, Score, Tracks, Measures and Notes.
#include <algorithm>
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "drawing/CArtist.h"
#include "commands/CScorePageImage.h"
#include "app/CommandIds.h"
#include <vector>
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "platform/CModalSeam.h"
#include "panels/CToolPanel.h"
#include "dialogs/ScoreStyles.h"
#include "tasks/CSelectFind.h"
#include "tasks/CTaskRunner.h"
#include "tasks/ComposerTools.h"
#include "items/CGuitarFrame.h"
#include "libraries/ChordNames.h"
#include "tasks/CScoreTask.h"
#include "commands/CommandTables.h"
#include "libraries/CGuitarLib.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CAddSlurTask.h"
#include "tasks/CCruise.h"
#include "dialogs/CExtractDlg.h"
#include "score/CSelect.h"
#include "tasks/TCopyRecord.h"
#include "views/CMainView.h"

namespace
{
// A repeat that comes sooner than this after the last accepted nudge is dropped. With the last one
// at 1000 ms, a repeat at 1060 is ignored and one at 1100 is carried out.
constexpr int kNudgeRepeatMs = 100;
constexpr uint16_t kLockedBit = 0x80;

// Indexed by the command id minus kCmdNotateAsArpeggio, so the order here must follow the order of
// the ids. An entry taken out or moved would put the wrong name on the commands after it.
const char* const kNotateAsKinds[9] = { "Arpeggio", "Reduced Rests", "Swing Eighths", "Trill", "Triplet",
                                        "Turn",     "Cue",           "Single Note",   "Tied Notes" };

// Walks the track measure by measure and stops at the first selected item. Measures for which the
// score returns no CTrkBar are passed over.
bool TrackHasSelection (CScore* score, int track)
{
    for (int b = 0; b < score->GetNumBars(); ++b)
        if (CTrkBar* tb = score->GetTrkBar (track, b))
        {
            // Starting from null begins the walk at the front of the measure; each call then moves
            // the pointer on, so it must be reset for every measure.
            CScoreItem* it = nullptr;
            while (tb->GetNextItem (it, 0))
                if (it->IsSelected())
                    return true;
        }
    return false;
}

// True when the selection holds beams but no notes. DoNotesCommand asks this to decide whether a
// note value or tuplet command goes to the beams instead of to notes.
bool BeamsOnly()
{
    CSelect* sel = gActiveScore != nullptr ? gActiveScore->GetSelection() : nullptr;
    if (sel == nullptr)
        return false;
    // The counts read next are stored in the selection, so they are brought up to date first.
    sel->Recount();
    return sel->m_numBeams > 0 && sel->m_numNotes == 0;
}
} // namespace

// ---- File

bool CDocManager::RoomForAnotherScore()
{
    if (GetNumScores() < kMaxScores)
        return true;
    CModalSeam::MessageBox (juce::MessageBoxIconType::InfoIcon, TRANS ("Open"),
                            TRANS ("Four scores are open, as many as the program keeps open at once. Close one to open another."));
    return false;
}

void CDocManager::DoFileCommand (int id, int param)
{
    // Commands that bring in another score are turned away here, before any chooser or file is
    // opened. Appending is not in the test, because it adds to a score that is already open.
    if ((id == kCmdNew || id == kCmdOpen || id == kCmdImport || (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast)) && ! RoomForAnotherScore())
        return;
    // Appending, printing and recent files go ahead without a main view; every other id stops at
    // the next test when there is none.
    const bool withoutWindow = (id >= kCmdAppendScoreFirst && id <= kCmdAppendScoreLast) || id == kCmdPrint || (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast);
    if (! withoutWindow && gMainView == nullptr)
        return;
    switch (id)
    {
        case kCmdNew: NewScore(); return;
        case kCmdOpen: ChooseScoreFile(); return;
        case kCmdClose: CloseScore (false); return;
        case kCmdSave:
        case kCmdSaveAs:
            // A save asked for during the automatic save is posted back to the message queue and
            // tried again from the top, as often as the flag is still set. The id and parameter
            // are captured by value because the call runs after this one has returned.
            if (gFlags[kFlagAutoSaving] != 0)
            {
                // runs once the automatic save has finished
                juce::MessageManager::callAsync ([id, param] { gDocManager.DoFileCommand (id, param); });
                return;
            }
            SaveScoreAs (id == kCmdSaveAs);
            return;
        case kCmdRevert: RevertScore(); return;
        case kCmdImport: ImportFile ({}); return;
        case kCmdExportMidiFile:
        case kCmdExportMusicXmlFile: ExportFile (id == kCmdExportMidiFile); return;
        case kCmdLoadImage: LoadImage (true); return;
        case kCmdPrint: PrintParts(); return;
        case kCmdSaveAsImage:
            if (gActiveScore != nullptr)
                SavePageImage (*gActiveScore, { 0, 0, 0, 0 });
            return;
        default: break;
    }
    if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast)
    {
        // The offset from the first id is the index into the recent list: the first id plus 2
        // opens entry 2 and needs at least three files in the list. An id beyond the list does
        // nothing.
        if (GetNumScores() <= 3 && id - kCmdRecentFileFirst < gRecentFiles.getNumFiles())
            OpenScore (gRecentFiles.getFile (id - kCmdRecentFileFirst), false);
        return;
    }
    if (id >= kCmdAppendScoreFirst && id <= kCmdAppendScoreLast)
    {
        if (gMainScore != nullptr)
        {
            const TScoreCursor* cursor = gMainScore->ValidateCurrent();
            // The offset from the first append id tells AppendScore which choice was made, and the
            // main score's validated cursor supplies the track and measure.
            gMainScore->AppendScore (ProgramLayoutContext (gMainScore), id - kCmdAppendScoreFirst, cursor->m_track, cursor->m_bar);
        }
        return;
    }
    if (id == kCmdExtractParts)
        RunExtractDlg();
}

// ---- Edit

void CDocManager::Nudge (int id, int param)
{
    // Moves the selected items, or the selection itself when there is nothing to nudge. The first
    // press builds and runs a task; while kFlagNudging stays set and that task is still the
    // score's current one, further presses reuse it.
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    CSelect* sel = score->GetSelection();
    // Redo Pitches mode takes this branch even when something is selected, so there the arrows
    // walk through the notes and leave them where they are.
    if (sel == nullptr || ! sel->CountForCommand (false) || gFlags[kFlagRedoPitches] != 0)
    {
        // the arrows move the selection instead: left and right along the notes, up and
        // down through the heads of the chord
        score->SelectNeighbourNote (id == kCmdNudgeRight || id == kCmdNudgeDown, id == kCmdNudgeUp || id == kCmdNudgeDown, gFlags[kFlagRedoPitches] != 0, gArtist);
        return;
    }
    // A clock set in m_nudgeClock replaces the system time, so the repeat interval can be driven
    // without real waiting.
    const int64_t now = m_nudgeClock ? m_nudgeClock() : juce::Time::currentTimeMillis();
    auto* current = dynamic_cast<CCruise*> (score->GetCurrentTask());
    // The flag alone is not enough: another command may have put its own task on the score since.
    // Comparing with m_nudgeTask keeps a nudge from being added to a foreign task.
    if (gFlags[kFlagNudging] != 0 && current != nullptr && current == m_nudgeTask)
    {
        // one undo step for the whole series of a held key
        if (now - m_lastNudgeMs < kNudgeRepeatMs)
            return;
        // The time moves on only for accepted repeats. Were it also set for dropped ones, a key
        // repeating faster than the interval would hold the nudge back for as long as it was down.
        m_lastNudgeMs = now;
        current->SetCommand (id, current->GetParam());
        current->CruiseTracks();
        current->Update();
        return;
    }
    gFlags[kFlagNudging] = 1;
    m_lastNudgeMs = now;
    // The row is dereferenced at once, so every id that DoEditCommand sends here needs an entry in
    // kEditCommands.
    CCruise* task = BuildTask (*kEditCommands.Find (id), id, param);
    if (task == nullptr)
        return;
    m_nudgeTask = task;
    RunTask (id, task);
    // If the task did not stay on as the score's current one, it is forgotten, and the next press
    // starts a new task.
    if (score->GetCurrentTask() != task)
        m_nudgeTask = nullptr;
}

// Handles the commands that need no task first and returns from each; whatever is left falls
// through to the kEditCommands table at the end.
void CDocManager::DoEditCommand (int id, int param, const THitInfo* hit)
{
    switch (id)
    {
        case kCmdUndo:
        case kCmdRedo:
            if (gMainScore != nullptr)
            {
                if (id == kCmdUndo)
                    CTaskRunner::Undo (*gMainScore);
                else
                    CTaskRunner::Redo (*gMainScore);
            }
            if (gToolPanel != nullptr)
                gToolPanel->RepaintMixerTools();
            return;
        case kCmdSelectAll:
        case kCmdSelectCurrentTrack:
            if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
            {
                // All: every track; Current Track: the cursor's track; each over every staff row
                const int last = gActiveScore->GetNumTracks() - 1;
                // With no tracks, last is -1. The inner max keeps the upper bound from dropping
                // below the lower one, which std::clamp does not allow.
                const int t = id == kCmdSelectAll ? 0 : std::clamp (gActiveScore->GetCursor().m_track, 0, std::max (last, 0));
                gActiveScore->GetSelection()->SelectTracks (t, 0, id == kCmdSelectAll ? last : t, 8, false);
            }
            return;
        case kCmdSelectNone:
            if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
                gActiveScore->GetSelection()->DeselectAll (gArtist);
            return;
        case CSelect::kNoteFilterCommand:
        case CSelect::kDataFilterCommand:
            if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
                CSelectFind::FilterSelection (*gActiveScore->GetSelection(), id);
            return;
        case CSelect::kFindItemCommand:
        case CSelect::kFindNextCommand:
            // the search beeps itself when it reaches the score's end
            if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
                CSelectFind::FindItem (*gActiveScore->GetSelection(), id);
            return;
        case kCmdRepeatLastCommand:
            // A value of -1 means there is no command to repeat. The id is passed as the parameter
            // too, and DoNotesCommand recognises a repeated Composer Tools command by that match.
            if (gLastCommand != -1)
                DoCommand (gLastCommand, gLastCommand);
            return;
        case kCmdEditMidiData:
            gFlags[kFlagEditMidiData] = gFlags[kFlagEditMidiData] != 0 ? 0 : 1;
            Repaint (false);
            return;
        default: break;
    }
    if (id >= CSelect::kFirstKindFilter && id <= CSelect::kLastKindFilter)
    {
        if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
            CSelectFind::FilterSelection (*gActiveScore->GetSelection(), id);
        return;
    }
    if ((id >= kCmdNudgeLeft && id <= kCmdNudgeDown) || id == kCmdNudgeTimeEarlier || id == kCmdNudgeTimeLater)
    {
        Nudge (id, param);
        return;
    }
    if (id == kCmdOpenInspector)
    {
        OpenInspector();
        return;
    }
    // Copy fills the clipboard; Cut and Quick Copy copy the selection before their task.
    if (id == kCmdCopy || id == kCmdCut || id == kCmdQuickCopy)
    {
        // The clipboard has to be filled before the table row runs, while the selected items are
        // still in place. Copy is finished here; Cut and Quick Copy go on to their row.
        if (gActiveScore != nullptr)
            CopyToClipboard (gCopyRecord);
        if (id == kCmdCopy)
            return;
    }
    RunCommandRow (kEditCommands.Find (id), id, param, {}, hit);
}

// ---- Score, Tracks, Measures

void CDocManager::DoScoreCommand (int id, int param, const THitInfo* hit)
{
    if (id == kCmdLoadScoreStyle)
        LoadScoreStyle (nullptr);
    else if (id == kCmdSaveScoreStyleAs)
        SaveScoreStyleAs();
    else
        RunCommandRow (kScoreCommands.Find (id), id, param, {}, hit);
}

// Solo, mute, insert and delete are handled directly; the other track commands run from the table.
void CDocManager::DoTracksCommand (int id, int param, const THitInfo* hit)
{
    if (id == kCmdClearAllSoloAndMutes)
    {
        if (gActiveScore != nullptr)
            for (int t = 0; t < gActiveScore->GetNumTracks(); ++t)
            {
                SetTrackSolo (t, -1, false, false, gActiveScore);
                SetTrackMute (t, -1, false, false, gActiveScore);
            }
        return;
    }
    if ((id == kCmdSoloTrack || id == kCmdMuteTrack) && gActiveScore != nullptr && gMainScore != nullptr)
    {
        // every track holding selected items, and the cursor's, toggles on its own
        const int cursorTrack = gActiveScore->ValidateCurrent()->m_track;
        // Solo is read from and written to the main score, mute the active one. The selection is
        // looked up in the active score in both cases, so the same track index is used for the
        // two.
        CScore* score = id == kCmdSoloTrack ? gMainScore : gActiveScore;
        for (int t = 0; t < gMainScore->GetNumTracks(); ++t)
        {
            if (t != cursorTrack && ! TrackHasSelection (gActiveScore, t))
                continue;
            const CTrack* track = score->GetTrack (t);
            if (track == nullptr)
                continue;
            // The new state is the opposite of the track's own flag. With track 1 soloed and track
            // 2 not, both selected, the command clears 1 and solos 2.
            if (id == kCmdSoloTrack)
                SetTrackSolo (t, -1, (track->m_flags & CTrack::kSolo) == 0, false, score);
            else
                SetTrackMute (t, -1, (track->m_flags & CTrack::kMute) == 0, false, score);
        }
        return;
    }
    if (id == kCmdInsertTrack)
        return InsertInstrumentTrack();
    if (id == kCmdDeleteTrack)
        return DeleteTrack();
    RunCommandRow (kTracksCommands.Find (id), id, param, {}, hit);
}

void CDocManager::LockMeasures (bool lock)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty())
        return;
    // The cursor's measure comes first and may turn up again in the selected range. That does no
    // harm, since the bit is set or cleared and not toggled: 0x05 locked twice is still 0x85, and
    // unlocking gives 0x05 again.
    std::vector<CBar*> bars { score->GetBar (score->ValidateCurrent()->m_bar) };
    int first = -1, last = -1;
    if (score->GetSelection() != nullptr && score->GetSelection()->GetSelectedBarRange (&first, &last))
        for (int b = first; b <= last; ++b)
            bars.push_back (score->GetBar (b));
    // measures already as asked leave no undo step
    const auto differs = [lock] (const CBar* bar) { return bar != nullptr && ((bar->m_flags & kLockedBit) != 0) != lock; };
    if (std::none_of (bars.begin(), bars.end(), differs))
        return;
    auto* task = new CScoreTask();
    task->Begin (score, "Lock Measure(s)");
    score->AddTask (task);
    // The state is saved before the loop below touches the flags, so undo has the old ones to
    // return to.
    task->SaveAll();
    task->SetUpdateAll (true);
    for (CBar* bar : bars)
        if (bar != nullptr)
            bar->m_flags = (uint16_t) (lock ? (bar->m_flags | kLockedBit) : (bar->m_flags & ~kLockedBit));
    task->Update();
}

void CDocManager::DoMeasuresCommand (int id, int param, const THitInfo* hit)
{
    if (id == kCmdLockMeasures || id == kCmdUnlockMeasures)
    {
        LockMeasures (id == kCmdLockMeasures);
        return;
    }
    RunCommandRow (kMeasuresCommands.Find (id), id, param, {}, hit);
}

// ---- Notes

void CDocManager::DoNotesCommand (int id, int param, const THitInfo* hit)
{
    // Only the flag changes here; Nudge reads it to send the arrows to the notes instead of moving
    // them.
    if (id == kCmdRedoPitches)
    {
        gFlags[kFlagRedoPitches] = gFlags[kFlagRedoPitches] != 0 ? 0 : 1;
        return;
    }
    if (id >= kCmdSetToDuplet && id <= kCmdSetToNontuplet)
        return;
    if (id == CAddSlurTask::kExtendSlur)
    {
        ExtendSlurCommand();
        return;
    }
    // The undo title is put together from kNotateAsKinds, so both id ranges must stay within the
    // nine entries of that table.
    if ((id >= kCmdNotateAsArpeggio && id <= kCmdNotateAsTrill) || (id >= kCmdNotateAsTurn && id <= kCmdNotateAsTwoTiedNotes))
    {
        RunCommandRow (kNotesCommands.Find (id), id, param, juce::String ("Notate As ") + kNotateAsKinds[id - kCmdNotateAsArpeggio], hit);
        return;
    }
    if (id >= kCmdDoubleWholeNote && id <= kCmdOneTwentyEighthNote && BeamsOnly())
    {
        // note values given to beams alone regroup them
        if (id == kCmdDoubleWholeNote || id == kCmdOneTwentyEighthNote)
            return;
        // The row lives on the stack and is gone after this block, so it serves for this one call
        // only. The two ends of the note value range have returned above and make no beam.
        const TCommandRow row { id, id, "CGroupBeamTask", "Beam", TCommandRow::kFixed, kCmdBeamManually,
                                TCommandRow::kIdMinus, kCmdDoubleWholeNote, TCommandRow::kSelection, 0 };
        RunCommandRow (&row, id, param, {}, hit);
        return;
    }
    // Must stand before the general tuplet test below, which accepts the same id and would add a
    // tuplet to a selection of beams.
    if (id == kCmdTupletValue && BeamsOnly())
    {
        const TCommandRow row { id, id, "CGroupBeamTask", "Beam", TCommandRow::kFixed, kCmdBeamManually,
                                TCommandRow::kFixed, 3, TCommandRow::kSelection, 0 };
        RunCommandRow (&row, id, param, {}, hit);
        return;
    }
    if (id == kCmdPaletteTuplet || id == kCmdTupletValue)
    {
        // the palette's tuplet tools make a triplet without asking
        const TCommandRow row { id, id, "CAddTupletTask", "Add Tuplet", TCommandRow::kId, 0,
                                TCommandRow::kCaller, 0, TCommandRow::kSelection, 0 };
        RunCommandRow (&row, id, param, {}, hit);
        return;
    }
    // the same task as another id: the grace note; the id received is stored
    int as = id;
    if (id == kCmdGraceNoteValue)
        as = kCmdNotateAsGraceNotes;
    // The row and the task are chosen by the substituted id, but RunTask gets the one that came
    // in. For kCmdGraceNoteValue the task is built as kCmdNotateAsGraceNotes and run under
    // kCmdGraceNoteValue.
    if (const TCommandRow* row = kNotesCommands.Find (as))
    {
        CCruise* task = BuildTask (*row, as, param, {}, hit);
        if (task != nullptr)
            RunTask (id, task);
        return;
    }
    if (id == kCmdComposerTools && ConditionHolds (TCommandRow::kSelection))
    {
        // Repeat Last Command hands the id as its parameter: the remembered tool runs again
        if (CCruise* task = CreateComposerTask (param == id))
            RunTask (id, task);
        return;
    }
}

// Extends the slur from the first selected item, wherever the cursor happens to be.
void CDocManager::ExtendSlurCommand()
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->GetSelection() == nullptr)
        return;
    CTrkBar* tb = nullptr;
    CScoreItem* item = score->GetSelection()->GetFirstSelectedItem (&tb);
    if (item == nullptr || tb == nullptr)
        return;
    // This command does not go through RunTask, so its id is stored here for Repeat Last Command.
    gLastCommand = CAddSlurTask::kExtendSlur;
    // A copy is pointed at the item's measure, and the score's own cursor stays where it is. The
    // three position fields are set together so that they agree with each other.
    TScoreCursor cursor = score->GetCursor();
    cursor.m_pTrkBar = tb;
    cursor.m_track = tb->m_track;
    cursor.m_bar = tb->m_number;
    CAddSlurTask::ExtendSlur (&cursor, item);
    RepaintLinearViews();
}

// Replaces the chord of the single selected guitar frame with one from the library, and renames it
// to match. With no frame or several selected, nothing changes.
void CDocManager::ChangeSelectedFrame (int libraryIndex)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->GetSelection() == nullptr)
        return;
    CSelect* sel = score->GetSelection();
    sel->Recount();
    if (sel->m_numFrames != 1)
        return;
    // the library's lookup has no range test of its own
    if (libraryIndex < 0 || libraryIndex >= gGuitarLib.GetCount())
        return;
    // Only the measure and track under the cursor are searched. A selected frame elsewhere is not
    // found, and the command ends without a change.
    CTrkBar* tb = score->ValidateCurrent()->m_pTrkBar;
    CScoreItem* it = nullptr;
    bool found = false;
    // Testing found before GetNextItem matters: once a selected frame turns up the walk stops, and
    // the pointer still stands on that frame.
    while (tb != nullptr && ! found && tb->GetNextItem (it, GUITARFRAME_OBJ))
        found = it->IsSelected();
    if (! found || gGuitarLib.GetItem (libraryIndex) == nullptr)
        return;
    const TScoreCursor* cursor = score->ValidateCurrent();
    // The task begins only after every test has passed, so a refused change leaves no undo step,
    // and it begins before the frame is written to. Its range is the one measure of the one track.
    CScoreTask* task = BeginTaskRange ("Change Chord", cursor->m_track, cursor->m_bar, cursor->m_track, cursor->m_bar);
    auto* frame = static_cast<CGuitarFrame*> (it);
    frame->CopyChord (*gGuitarLib.GetFrame (libraryIndex));
    frame->bassBelow = GetChordBassBelow() ? 1 : 0;
    juce::String name;
    // The name is built from the frame itself, so the chord and the bass setting must already be
    // in it.
    BuildChordName (name, gGuitarLib, *frame, score);
    frame->SetText (name);
    if (task != nullptr)
        task->Update();
}
