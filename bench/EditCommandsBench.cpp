#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "BenchScores.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "commands/TNoteEvents.h"
#include "drawing/CArtist.h"
#include "panels/tools/TToolState.h"
#include "score/CSelect.h"
#include "tasks/CScoreTask.h"
#include "UndoCost.h"
#include "tasks/CTaskRunner.h"

// The Notes and Edit commands on large scores: Edit > "Notes" with nothing selected on a
// 50,000-note score, "Up an Octave" on two notes of the last measure of a 100-track,
// 2,000-measure score, one nudge step on a page of 30 staves, and 100 notes entered step by
// step on a 60-track, 600-measure score (the undo list's bytes per step and the resident size).
namespace
{
void SelectFirstNotes (CScore& s, int track, int bar, int count)
{
    CSelect* sel = s.GetSelection();
    sel->DeselectAll (gArtist);
    CTrkBar* tb = s.GetTrkBar (track, bar);
    int n = 0;
    for (CScoreItem* it = nullptr; n < count && tb->GetNextItem (it, NOTE_OBJ); ++n)
        sel->AddItem (it, CSelect::kAllParts, tb, nullptr);
    sel->Recount();
}

void BM_NotesFilterOnFiftyThousandNotes (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (25, 500); // 50,000 quarter notes
    gActiveScore = gMainScore = s.get();
    for (auto _ : state)
    {
        s->GetSelection()->DeselectAll (gArtist);
        gDocManager.DoEditCommand (8501, -1);
    }
    state.counters["selected"] = (double) s->GetSelection()->m_numSelected;
    gActiveScore = gMainScore = nullptr;
}

void BM_UpAnOctaveInTheLastMeasure (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (100, 2000);
    gActiveScore = gMainScore = s.get();
    SelectFirstNotes (*s, 99, 1999, 2);
    for (auto _ : state)
    {
        gDocManager.DoNotesCommand (9473, -1);
        state.PauseTiming();
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    gActiveScore = gMainScore = nullptr;
}

void BM_NudgeStepThirtyStaves (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (30, 8);
    gActiveScore = gMainScore = s.get();
    CSelect* sel = s->GetSelection();
    sel->DeselectAll (gArtist);
    for (int t = 0; t < 30; ++t)
    {
        CTrkBar* tb = s->GetTrkBar (t, 0);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            sel->AddItem (it, CSelect::kAllParts, tb, nullptr);
    }
    sel->Recount();
    int64_t now = 0;
    gDocManager.m_nudgeClock = [&now] { return now; };
    for (auto _ : state)
    {
        now += 200;
        gDocManager.DoEditCommand ((now / 200) % 2 == 0 ? 8594 : 8595, -1);
        state.PauseTiming();
        gFlags[kFlagNudging] = 0;
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    gDocManager.m_nudgeClock = nullptr;
    gActiveScore = gMainScore = nullptr;
}

void BM_StepEntryHundredNotes (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (60, 600);
    gActiveScore = gMainScore = s.get();
    // laid out, as a shown score is: automatic spacing saves the system of each entry
    s->Recalc (ProgramLayoutContext (s.get()));
    const int tool = gTool;
    gTool = 3; // quarter notes
    // the program's defaults: rests, beams and spacing follow each entry
    const TPreferences prefs = gPrefs;
    gPrefs.m_bAutoRests = gPrefs.m_bAutoBeam = gPrefs.m_bAutoSpace = 1;
    TNoteEvents middleC;
    middleC.events[middleC.count++] = TChordNote { 0x90, 60, 100, 64, 0 };
    s->SetCurrent (0, 0, 0, -1);
    const double rssBefore = RssMb();
    const int stepsBefore = s->GetUndoCount();
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            gDocManager.InsertNoteOrRest (middleC, true, false);
    // the last step's edit is over too
    CScoreTask::TrimLastStep (*s);
    const int steps = s->GetUndoCount() - stepsBefore;
    state.counters["undoSteps"] = steps;
    state.counters["undoBytesPerStep"] = steps > 0 ? (double) UndoBytesFrom (*s, stepsBefore) / steps : 0.0;
    state.counters["rssMbGrowth"] = RssMb() - rssBefore;
    gTool = tool;
    gPrefs = prefs;
    gActiveScore = gMainScore = nullptr;
}
} // namespace

BENCHMARK (BM_NotesFilterOnFiftyThousandNotes)->Unit (benchmark::kMillisecond);
// The untimed undo recalculates the whole score, far longer than the command: a fixed count keeps
// the run short.
BENCHMARK (BM_UpAnOctaveInTheLastMeasure)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_NudgeStepThirtyStaves)->Unit (benchmark::kMillisecond);
// one run of 100 steps, each kept on the undo list
BENCHMARK (BM_StepEntryHundredNotes)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_MAIN();
