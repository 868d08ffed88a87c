/*
 * Command ids become work here: DoCommand tries the menu groups first, then some fixed id ranges,
 * the dispatch table, and last a few ids with their own code. Table rows travel through
 * RunCommandRow, BuildTask and RunTask, which checks the row's condition, begins a task on the
 * shown score and runs it. Direct edits take another path: they begin a plain task, add it to the
 * score at once and save into it before they change anything. The repaint methods serve both
 * paths, and the paths share gActiveScore, gTool and gLastCommand.
 */
#include <algorithm>
#include "app/CommandIds.h"
#include "commands/CurrentRecords.h"
#include <memory>
// Routing of command ids, the building of undo-named tasks from the command tables, and the
// plain tasks of direct edits.
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "commands/CommandGroups.h"
#include "audio/CAudioEngine.h"
#include "dialogs/CExportAudioDlg.h"
#include "dialogs/CPrefDlg.h"
#include "app/Helpers.h"
#include "tasks/CTaskRunner.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "commands/CommandTables.h"
#include "panels/CToolPanel.h"
#include "panels/tools/CQuickSymbols.h"
#include "score/CScore.h"
#include "tasks/CCruise.h"
#include "score/CSelect.h"
#include "tasks/CInsertDynamicTask.h"
#include "items/CGuitarFrame.h"
#include "items/CHitPoint.h"
#include "score/CBar.h"
#include "tasks/CScoreTask.h"
#include "score/ScoreTypes.h"
#include "tasks/CGuitarFrameDlg.h"
#include "tasks/CTaskFactory.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"
#include "commands/CommandHit.h"
#include "score/THitResult.h"

namespace
{
constexpr int kRepeatLastCommand = kCmdRepeatLastCommand;

// Both ends of a pair count as inside, so a single id is written as a pair of itself.
bool InRanges (int id, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& r : ranges)
        if (id >= r.first && id <= r.second)
            return true;
    return false;
}
} // namespace

bool CDocManager::ConditionHolds (int condition)
{
    // This test comes before kAlways, so even an unconditional row fails without a shown score.
    // BuildTask and RunTask rely on that when they use gActiveScore.
    if (gActiveScore == nullptr)
        return false;
    if (condition == TCommandRow::kAlways)
        return true;
    CSelect* sel = gActiveScore->GetSelection();
    if (sel == nullptr)
        return false;
    // kSelection passes false; a row with any other condition that gets this far passes true.
    return sel->CountForCommand (condition != TCommandRow::kSelection);
}

// The condition is tested before the factory is asked, so no task object exists when it fails. A
// class name the factory does not make gives the same null result as a failed condition.
CCruise* CDocManager::BuildTask (const TCommandRow& row, int id, int param, const juce::String& undoName, const THitInfo* hit)
{
    if (! ConditionHolds (row.condition))
        return nullptr;
    CCruise* task = CTaskFactory::Create (row.taskClass);
    if (task == nullptr)
        return nullptr;
    // The hit is set before BeginCruise, so it is already in place when the task begins.
    task->SetHit (hit != nullptr ? *hit : PageViewHit());
    // The command and parameter are worked out from gTool as it is now; a caller that needs
    // another tool must set it before this call. A non-empty undoName replaces the row's own.
    task->BeginCruise (gActiveScore, undoName.isNotEmpty() ? undoName : juce::String (row.undoName),
                       row.Cmd (id, param, gTool), row.Param (id, param, gTool));
    if ((row.flags & TCommandRow::kNoDeselect) != 0)
        task->SetAutoDeselect (false);
    if ((row.flags & TCommandRow::kUpdateAll) != 0)
        task->SetUpdateAll (true);
    return task;
}

// A false result means nothing ran and gLastCommand is unchanged, so DoCommand can go on to its
// later tests. A null row is accepted because the table lookup's result is passed straight in.
bool CDocManager::RunCommandRow (const TCommandRow* row, int id, int param, const juce::String& undoName, const THitInfo* hit)
{
    if (row == nullptr)
        return false;
    CCruise* task = BuildTask (*row, id, param, undoName, hit);
    if (task == nullptr)
        return false;
    RunTask (id, task);
    return true;
}

// The task must have been built for the shown score, which must still exist: gActiveScore is
// dereferenced without a test.
void CDocManager::RunTask (int id, CCruise* task)
{
    // The repeat command must not record itself, or the next repeat would find its own id instead
    // of the command to run again. The id is stored before the task runs.
    if (id != kRepeatLastCommand)
        gLastCommand = id;
    CTaskRunner::DoTask (*gActiveScore, task);
    RepaintLinearViews();
    if (gToolPanel != nullptr)
        gToolPanel->RepaintMixerTools();
}

juce::String CDocManager::GetMissingWork (int id)
{
    switch (id)
    {
        case kCmdQuickHelp:
            return GetQuickHelpPage().existsAsFile() ? juce::String() : TRANS ("The Quick Help page is not installed");
        default: break;
    }
    return {};
}

void CDocManager::DoCommand (int id, int param, const THitInfo* hit)
{
    // Clearing the low eight bits leaves the start of a block of 256 ids, so 8530 becomes 8448. A
    // group constant must therefore be a multiple of 256 to match.
    switch (id & ~0xff)
    {
        case FILE_MENU_GROUP: DoFileCommand (id, param); return;
        case EDIT_MENU_GROUP: DoEditCommand (id, param, hit); return;
        case SCORE_MENU_GROUP: DoScoreCommand (id, param, hit); return;
        case TRACKS_MENU_GROUP: DoTracksCommand (id, param, hit); return;
        case MEASURES_MENU_GROUP: DoMeasuresCommand (id, param, hit); return;
        case NOTES_MENU_GROUP: DoNotesCommand (id, param, hit); return;
        default: break;
    }
    // These ids are tested singly because the block test above did not catch them; the measures
    // handler still does their work.
    if (id == kCmdEditMeasureNumber || id == kCmdEditNavigationMarker || id == kCmdEditMultiRest || id == kCmdEditHollywoodLines)
    {
        DoMeasuresCommand (id, param, hit);
        return;
    }
    // Ids listed here go to the notes handler before the dispatch table is searched, so a table
    // row for one of them would not be reached from here.
    if (InRanges (id, { { kCmdEditOttava, kCmdEditOttava }, { kCmdChangeAccidental, kCmdDeleteAccidental }, { kCmdOttavaAbove, kCmdAddBracket }, { kCmdPaletteTuplet, kCmdPaletteTuplet }, { kCmdParenthesesByValue, kCmdBracketByValue },
                        { kCmdDoubleWholeNote, kCmdOneTwentyEighthNote }, { kCmdSingleDot, kCmdSingleDot }, { kCmdTupletValue, kCmdNaturalValue }, { kCmdToggleRest, kCmdToggleRest }, { kCmdSetToDuplet, kCmdSetToNontuplet } }))
    {
        DoNotesCommand (id, param, hit);
        return;
    }
    if (id == kCmdNudgeTimeEarlier || id == kCmdNudgeTimeLater)
    {
        DoEditCommand (id, param, hit); // the graphic view's nudge in time
        return;
    }
    if (id >= kCmdPlayFromStart && id <= kCmdStop)
    {
        CTransport::DoCommand (id); // Play from Start, Play and Stop
        return;
    }

    if (id == kCmdAddMarkOrBend)
    {
        // the pencil on palette 5 of the Symbols page with a bend tool adds a bend
        const bool bend = gCursorMode == kPencil && gToolPanelPage == kSymbolsPage && gToolSet == kGuitarPalette && gTool >= 16;
        // The row is made on the spot because its task class depends on the tool state. The number
        // after kToolMinus is 16 for bends, whose tools start at 16, and 0 for marks.
        const TCommandRow row = bend ? TCommandRow { kCmdAddMarkOrBend, kCmdAddMarkOrBend, "CAddBendTask", "Add Bend", TCommandRow::kId, 0,
                                                     TCommandRow::kToolMinus, 16, TCommandRow::kAlways,
                                                     TCommandRow::kNoDeselect }
                                     : TCommandRow { kCmdAddMarkOrBend, kCmdAddMarkOrBend, "CAddMarkTask", "Add Mark", TCommandRow::kId, 0,
                                                     TCommandRow::kToolMinus, 0, TCommandRow::kAlways,
                                                     TCommandRow::kNoDeselect };
        RunCommandRow (&row, id, param, {}, hit);
        return;
    }
    // A row whose condition fails also falls through, and then does nothing unless its id is
    // tested below.
    if (RunCommandRow (kDispatchCommands.Find (id), id, param, {}, hit))
        return;

    if (id >= kCmdToolSelectFirst && id <= kCmdToolSelectLast)
    {
        // a dynamic or hairpin from the palette: its drag starts at once; not a repeatable command
        if (gActiveScore == nullptr)
            return;
        // the insertion is a drag task, not a command task: it places the item at the
        // cursor and its drag starts on its own drag record
        const int tool = gTool;
        // The offset in the id is the tool: first id plus 17 gives tool 17, a hairpin, while
        // offsets below 16 are dynamics. gTool holds it only while the task begins.
        gTool = id - kCmdToolSelectFirst;
        // it goes in at the cursor: the last page hit may lie elsewhere
        THitInfo hit = PageViewHit();
        hit.trkBar = gActiveScore->ValidateCurrent()->m_pTrkBar;
        // The unique_ptr destroys the task if Begin refuses; release hands it to the score only
        // after the drag has started.
        auto task = std::make_unique<CInsertDynamicTask>();
        task->SetPressHit (hit);
        const bool begun = task->Begin (gActiveScore, gTool < 16 ? "Insert Dynamic" : "Insert Hairpin");
        // Restored before the result is tested, so the early return also leaves the user's tool as
        // it was.
        gTool = tool;
        if (! begun)
            return; // no track bar at the cursor: nothing was placed
        task->StartDrag (&task->m_info);
        // no pointer drag follows a menu or palette command: the hairpin's direction lock
        // must not stay on for the next drag
        gFlags[kFlagShift] = 0;
        gActiveScore->AddTask (task.release());
        return;
    }
    if (id == kCmdRefreshPlaySetup)
    {
        RefreshPlaySetup();
        return;
    }
    if (id == kQuickSymbolsCommand)
    {
        RunQuickSymbolsCommand();
        return;
    }
    if (id == kCmdEditGuitarFrame)
    {
        // the guitar frame under the cursor, edited in place
        if (gActiveScore == nullptr)
            return;
        const TScoreCursor* c = gActiveScore->ValidateCurrent();
        // The status test is what makes the static_cast below valid, so it has to stay ahead of
        // it.
        if (c->m_pItem == nullptr || c->m_pItem->GetStatus() != GUITARFRAME_OBJ)
            return;
        RunEditChordDlg (gActiveScore, static_cast<CGuitarFrame*> (c->m_pItem), GetItemScreenRect (c->m_pItem, c->m_bar));
        return;
    }
}

void DoCommandOnHit (int id, int param, const THitInfo& hit) { gDocManager.DoCommand (id, param, &hit); }

THitInfo PageViewHit()
{
    // When the view shows a different score, its hit would describe that score's items, so an
    // empty hit is returned instead.
    if (gActiveScore == nullptr || gScoreView == nullptr || gScoreView->GetScore() != gActiveScore)
        return {};
    // The pane is chosen by the cursor's page, not by where the mouse is.
    const CPagePane* pane = gScoreView->GetPagePane (gActiveScore->GetCursor().m_page);
    return pane != nullptr ? pane->m_hit.info : THitInfo {};
}

// The task is added while still empty. The caller must save what it will change through the
// returned pointer before changing it, as SetHitPoint does.
CScoreTask* CDocManager::BeginTask (const juce::String& undoName)
{
    if (gActiveScore == nullptr)
        return nullptr;
    auto* task = new CScoreTask();
    task->Begin (gActiveScore, undoName);
    gActiveScore->AddTask (task);
    return task;
}

CScoreTask* CDocManager::BeginTaskRange (const juce::String& undoName, int firstTrack, int firstBar, int lastTrack,
                                         int lastBar)
{
    if (gActiveScore == nullptr)
        return nullptr;
    auto* task = new CScoreTask();
    task->Begin (gActiveScore, undoName);
    // With firstBar -1 the other three bounds are ignored.
    if (firstBar == -1)
        task->SaveAll();
    else
        task->SaveTrkBars (firstTrack, firstBar, lastTrack, lastBar);
    gActiveScore->AddTask (task);
    return task;
}

void CDocManager::SetHitPoint (double time)
{
    CScore* score = gActiveScore;
    CScore* main = gMainScore;
    if (score == nullptr || main == nullptr)
        return;
    CScoreTask* task = BeginTask ("Set Hit Point");
    if (task == nullptr)
        return;
    const TScoreCursor& c = score->GetCursor();
    // Both saves must come before AddHitPoint, or the undo step would hold the changed list.
    task->SaveTrkBar (c.m_track, c.m_bar);
    task->SaveHitPoints();
    CHitPoint hp;
    const int clock = (int) c.m_clock;
    hp.SetClock (clock, false);
    // The slot depends on the measure's own layout, so it is set only when the cursor's measure
    // exists.
    if (CBar* bar = score->GetBar (c.m_bar))
        hp.SetSlot (bar->ClockToSlot (clock, false));
    // The number is the main score's count plus one: with three hit points present, the new one
    // reads "Hit 4".
    hp.SetText (TRANS ("Hit") + " " + juce::String (main->GetNumHitPoints() + 1));
    hp.m_videoPosition = time;
    main->AddHitPoint (hp);
    main->m_bModified = main->m_bAutoSaveDirty = true;
    if (gMainView != nullptr)
        gMainView->repaint();
}

// Call this before the track bar changes; without a current task nothing is saved.
void CDocManager::SaveTrkBarInCurrentTask (int track, int bar)
{
    if (gActiveScore != nullptr)
        if (CScoreTask* task = gActiveScore->GetCurrentTask())
            task->SaveTrkBar (track, bar);
}

void CDocManager::Repaint (bool linearViews)
{
    if (gMainView == nullptr)
        return;
    gMainView->repaint();
    if (linearViews)
        RepaintLinearViews();
}

void CDocManager::Repaint (const CScore& score, bool linearViews)
{
    if (IsShown (score))
        Repaint (linearViews);
}

void CDocManager::RepaintRects (const TRepaintRec* list, int count)
{
    std::vector<TRepaintRec> merged;
    for (int i = 0; i < count; ++i)
    {
        const TRepaintRec& r = list[i];
        auto same = std::find_if (merged.begin(), merged.end(), [&] (const TRepaintRec& m) { return m.page == r.page; });
        if (same == merged.end())
        {
            merged.push_back (r);
            continue;
        }
        // An empty rectangle is replaced, not merged, so its corner cannot stretch the result.
        if (same->w <= 0 || same->h <= 0)
        {
            *same = r;
            continue;
        }
        // The far edges are taken before x and y move, since they need the old origin. For
        // example, x 10 width 20 and x 25 width 15 give right 40, then x 10 and width 30.
        const int right = std::max (same->x + same->w, r.x + r.w), bottom = std::max (same->y + same->h, r.y + r.h);
        same->x = std::min (same->x, r.x);
        same->y = std::min (same->y, r.y);
        same->w = right - same->x;
        same->h = bottom - same->y;
    }
    if (m_repaintSpy)
    {
        m_repaintSpy (merged);
        return;
    }
    // a page that is not showing needs nothing now: it is drawn whole when it comes into view
    if (gScoreView != nullptr)
        for (const auto& r : merged)
            if (CPagePane* pane = gScoreView->GetShowingPagePane (r.page))
                pane->repaint (r.x, r.y, r.w, r.h);
}

void CDocManager::AddUpdateRect (const TRect& r, int page)
{
    if (gActiveScore != nullptr)
        if (CScoreTask* task = gActiveScore->GetCurrentTask())
            task->AddPageRect (r, page);
}

// Set to 2, the hook answers true, true, false, and then true from there on, because the failing
// call resets it to -1.
bool CDocManager::TaskCopyAllowed()
{
    if (m_copiesBeforeFailure < 0)
        return true;
    if (m_copiesBeforeFailure == 0)
    {
        m_copiesBeforeFailure = -1;
        return false;
    }
    --m_copiesBeforeFailure;
    return true;
}

void CDocManager::RepaintLinearViews()
{
    if (gMainView == nullptr)
        return;
    gMainView->RepaintTrackData();
    gMainView->RepaintGraphicData();
}

void CDocManager::ExportAudio()
{
    if (gMainScore == nullptr || gAudioEngine == nullptr)
        return;
    CExportAudioDlg dlg;
    dlg.CreateControls();
    dlg.RunModal (TRANS ("Export Audio"));
}
