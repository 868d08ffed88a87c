// The menu-group handlers: File, Edit, Score, Tracks, Measures and Notes.
#include <algorithm>
#include <vector>
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "platform/CModalSeam.h"
#include "panels/CToolPanel.h"
#include "dialogs/ScoreStyles.h"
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
constexpr int kNudgeRepeatMs = 100;
constexpr uint16_t kLockedBit = 0x80;

const char* const kNotateAsKinds[9] = { "Arpeggio", "Reduced Rests", "Swing Eighths", "Trill", "Triplet",
                                        "Turn",     "Cue",           "Single Note",   "Tied Notes" };

bool TrackHasSelection (CScore* score, int track)
{
    for (int b = 0; b < score->GetNumBars(); ++b)
        if (CTrkBar* tb = score->GetTrkBar (track, b))
        {
            CScoreItem* it = nullptr;
            while (tb->GetNextItem (it, 0))
                if (it->IsSelected())
                    return true;
        }
    return false;
}

bool BeamsOnly()
{
    CSelect* sel = gActiveScore != nullptr ? gActiveScore->GetSelection() : nullptr;
    if (sel == nullptr)
        return false;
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
    if ((id == 8192 || id == 8193 || id == 8208 || (id >= 8256 && id <= 8265)) && ! RoomForAnotherScore())
        return;
    const bool withoutWindow = (id >= 8199 && id <= 8201) || id == 8241 || (id >= 8256 && id <= 8265);
    if (! withoutWindow && gMainView == nullptr)
        return;
    switch (id)
    {
        case 8192: NewScore(); return;
        case 8193: ChooseScoreFile(); return;
        case 8194: CloseScore (false); return;
        case 8195:
        case 8196:
            if (gFlags[kFlagAutoSaving] != 0)
            {
                // runs once the automatic save has finished
                juce::MessageManager::callAsync ([id, param] { gDocManager.DoFileCommand (id, param); });
                return;
            }
            SaveScoreAs (id == 8196);
            return;
        case 8197: RevertScore(); return;
        case 8208: ImportFile ({}); return;
        case 8209:
        case 8210: ExportFile (id == 8209); return;
        case 8224: LoadImage (true); return;
        case 8241: PrintParts(); return;
        case 8225:
            if (gActiveScore != nullptr)
                gActiveScore->SavePageImage ({ 0, 0, 0, 0 });
            return;
        default: break;
    }
    if (id >= 8256 && id <= 8265)
    {
        if (GetNumScores() <= 3 && id - 8256 < gRecentFiles.getNumFiles())
            OpenScore (gRecentFiles.getFile (id - 8256), false);
        return;
    }
    if (id >= 8199 && id <= 8201)
    {
        if (gMainScore != nullptr)
        {
            const TScoreCursor* cursor = gMainScore->ValidateCurrent();
            gMainScore->AppendScore (id - 8199, cursor->m_track, cursor->m_bar);
        }
        return;
    }
    if (id == 8198)
        RunExtractDlg();
}

// ---- Edit

void CDocManager::Nudge (int id, int param)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    CSelect* sel = score->GetSelection();
    if (sel == nullptr || ! sel->CountForCommand (false) || gFlags[kFlagRedoPitches] != 0)
    {
        // the arrows move the selection instead: left and right along the notes, up and
        // down through the heads of the chord
        score->SelectNeighbourNote (id == 8593 || id == 8595, id == 8594 || id == 8595, gFlags[kFlagRedoPitches] != 0);
        return;
    }
    const int64_t now = m_nudgeClock ? m_nudgeClock() : juce::Time::currentTimeMillis();
    auto* current = dynamic_cast<CCruise*> (score->GetCurrentTask());
    if (gFlags[kFlagNudging] != 0 && current != nullptr && current == m_nudgeTask)
    {
        // one undo step for the whole series of a held key
        if (now - m_lastNudgeMs < kNudgeRepeatMs)
            return;
        m_lastNudgeMs = now;
        current->SetCommand (id, current->GetParam());
        current->CruiseTracks();
        current->Update();
        return;
    }
    gFlags[kFlagNudging] = 1;
    m_lastNudgeMs = now;
    CCruise* task = BuildTask (*kEditCommands.Find (id), id, param);
    if (task == nullptr)
        return;
    m_nudgeTask = task;
    RunTask (id, task);
    if (score->GetCurrentTask() != task)
        m_nudgeTask = nullptr;
}

void CDocManager::DoEditCommand (int id, int param)
{
    switch (id)
    {
        case 8448:
        case 8449:
            if (gMainScore != nullptr)
            {
                if (id == 8448)
                    gMainScore->Undo();
                else
                    gMainScore->Redo();
            }
            if (gToolPanel != nullptr)
                gToolPanel->RepaintMixerTools();
            return;
        case 8496:
        case 8497:
            if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
            {
                // All: every track; Current Track: the cursor's track; each over every staff row
                const int last = gActiveScore->GetNumTracks() - 1;
                const int t = id == 8496 ? 0 : std::clamp (gActiveScore->GetCursor().m_track, 0, std::max (last, 0));
                gActiveScore->GetSelection()->SelectTracks (t, 0, id == 8496 ? last : t, 8, false);
            }
            return;
        case 8498:
            if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
                gActiveScore->GetSelection()->DeselectAll();
            return;
        case CSelect::kNoteFilterCommand:
        case CSelect::kDataFilterCommand:
            if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
                gActiveScore->GetSelection()->FilterSelection (id);
            return;
        case CSelect::kFindItemCommand:
        case CSelect::kFindNextCommand:
            // the search beeps itself when it reaches the score's end
            if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
                gActiveScore->GetSelection()->FindItem (id);
            return;
        case 8530:
            if (gLastCommand != -1)
                DoCommand (gLastCommand, gLastCommand);
            return;
        case 8564:
            gFlags[kFlagEditMidiData] = gFlags[kFlagEditMidiData] != 0 ? 0 : 1;
            Repaint (false);
            return;
        default: break;
    }
    if (id >= CSelect::kFirstKindFilter && id <= CSelect::kLastKindFilter)
    {
        if (gActiveScore != nullptr && gActiveScore->GetSelection() != nullptr)
            gActiveScore->GetSelection()->FilterSelection (id);
        return;
    }
    if ((id >= 8592 && id <= 8595) || id == 13376 || id == 13377)
    {
        Nudge (id, param);
        return;
    }
    if (id == 8548)
    {
        OpenInspector();
        return;
    }
    // Copy fills the clipboard; Cut and Quick Copy copy the selection before their task.
    if (id == 8465 || id == 8464 || id == 8468)
    {
        if (gActiveScore != nullptr)
            CopyToClipboard (gCopyRecord);
        if (id == 8465)
            return;
    }
    RunCommandRow (kEditCommands.Find (id), id, param);
}

// ---- Score, Tracks, Measures

void CDocManager::DoScoreCommand (int id, int param)
{
    if (id == 8738)
        LoadScoreStyle (nullptr);
    else if (id == 8739)
        SaveScoreStyleAs();
    else
        RunCommandRow (kScoreCommands.Find (id), id, param);
}

void CDocManager::DoTracksCommand (int id, int param)
{
    if (id == 8968)
    {
        if (gActiveScore != nullptr)
            for (int t = 0; t < gActiveScore->GetNumTracks(); ++t)
            {
                SetTrackSolo (t, -1, false, false, gActiveScore);
                SetTrackMute (t, -1, false, false, gActiveScore);
            }
        return;
    }
    if ((id == 8966 || id == 8967) && gActiveScore != nullptr && gMainScore != nullptr)
    {
        // every track holding selected items, and the cursor's, toggles on its own
        const int cursorTrack = gActiveScore->ValidateCurrent()->m_track;
        CScore* score = id == 8966 ? gMainScore : gActiveScore;
        for (int t = 0; t < gMainScore->GetNumTracks(); ++t)
        {
            if (t != cursorTrack && ! TrackHasSelection (gActiveScore, t))
                continue;
            const CTrack* track = score->GetTrack (t);
            if (track == nullptr)
                continue;
            if (id == 8966)
                SetTrackSolo (t, -1, (track->m_flags & CTrack::kSolo) == 0, false, score);
            else
                SetTrackMute (t, -1, (track->m_flags & CTrack::kMute) == 0, false, score);
        }
        return;
    }
    if (id == 8960)
        return InsertInstrumentTrack();
    if (id == 8961)
        return DeleteTrack();
    RunCommandRow (kTracksCommands.Find (id), id, param);
}

void CDocManager::LockMeasures (bool lock)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty())
        return;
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
    task->SaveAll();
    task->SetUpdateAll (true);
    for (CBar* bar : bars)
        if (bar != nullptr)
            bar->m_flags = (uint16_t) (lock ? (bar->m_flags | kLockedBit) : (bar->m_flags & ~kLockedBit));
    task->Update();
}

void CDocManager::DoMeasuresCommand (int id, int param)
{
    if (id == 9238 || id == 9239)
    {
        LockMeasures (id == 9238);
        return;
    }
    RunCommandRow (kMeasuresCommands.Find (id), id, param);
}

// ---- Notes

void CDocManager::DoNotesCommand (int id, int param)
{
    if (id == 9488)
    {
        gFlags[kFlagRedoPitches] = gFlags[kFlagRedoPitches] != 0 ? 0 : 1;
        return;
    }
    if (id >= 20680 && id <= 20687)
        return;
    if (id == CAddSlurTask::kExtendSlur)
    {
        ExtendSlurCommand();
        return;
    }
    if ((id >= 9648 && id <= 9651) || (id >= 9653 && id <= 9656))
    {
        RunCommandRow (kNotesCommands.Find (id), id, param, juce::String ("Notate As ") + kNotateAsKinds[id - 9648]);
        return;
    }
    if (id >= 20480 && id <= 20488 && BeamsOnly())
    {
        // note values given to beams alone regroup them
        if (id == 20480 || id == 20488)
            return;
        const TCommandRow row { id, id, "CGroupBeamTask", "Beam", TCommandRow::kFixed, 9553,
                                TCommandRow::kIdMinus, 20480, TCommandRow::kSelection, 0 };
        RunCommandRow (&row, id, param);
        return;
    }
    if (id == 20501 && BeamsOnly())
    {
        const TCommandRow row { id, id, "CGroupBeamTask", "Beam", TCommandRow::kFixed, 9553,
                                TCommandRow::kFixed, 3, TCommandRow::kSelection, 0 };
        RunCommandRow (&row, id, param);
        return;
    }
    if (id == 13577 || id == 20501)
    {
        // the palette's tuplet tools make a triplet without asking
        const TCommandRow row { id, id, "CAddTupletTask", "Add Tuplet", TCommandRow::kId, 0,
                                TCommandRow::kCaller, 0, TCommandRow::kSelection, 0 };
        RunCommandRow (&row, id, param);
        return;
    }
    // the same task as another id: the grace note; the id received is stored
    int as = id;
    if (id == 20502)
        as = 9657;
    if (const TCommandRow* row = kNotesCommands.Find (as))
    {
        CCruise* task = BuildTask (*row, as, param);
        if (task != nullptr)
            RunTask (id, task);
        return;
    }
    if (id == 9489 && ConditionHolds (TCommandRow::kSelection))
    {
        // Repeat Last Command hands the id as its parameter: the remembered tool runs again
        if (CCruise* task = CreateComposerTask (param == id))
            RunTask (id, task);
        return;
    }
}

void CDocManager::ExtendSlurCommand()
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->GetSelection() == nullptr)
        return;
    CTrkBar* tb = nullptr;
    CScoreItem* item = score->GetSelection()->GetFirstSelectedItem (&tb);
    if (item == nullptr || tb == nullptr)
        return;
    gLastCommand = CAddSlurTask::kExtendSlur;
    TScoreCursor cursor = score->GetCursor();
    cursor.m_pTrkBar = tb;
    cursor.m_track = tb->m_track;
    cursor.m_bar = tb->m_number;
    CAddSlurTask::ExtendSlur (&cursor, item);
    RepaintLinearViews();
}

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
    CTrkBar* tb = score->ValidateCurrent()->m_pTrkBar;
    CScoreItem* it = nullptr;
    bool found = false;
    while (tb != nullptr && ! found && tb->GetNextItem (it, GUITARFRAME_OBJ))
        found = it->IsSelected();
    if (! found || gGuitarLib.GetItem (libraryIndex) == nullptr)
        return;
    const TScoreCursor* cursor = score->ValidateCurrent();
    CScoreTask* task = BeginTaskRange ("Change Chord", cursor->m_track, cursor->m_bar, cursor->m_track, cursor->m_bar);
    auto* frame = static_cast<CGuitarFrame*> (it);
    frame->CopyChord (*gGuitarLib.GetFrame (libraryIndex));
    frame->bassBelow = GetChordBassBelow() ? 1 : 0;
    juce::String name;
    BuildChordName (name, gGuitarLib, *frame);
    frame->SetText (name);
    if (task != nullptr)
        task->Update();
}
