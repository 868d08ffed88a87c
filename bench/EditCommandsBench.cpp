#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "score/CSelect.h"

// The Notes and Edit commands on large scores: Edit > "Notes" with nothing selected on a
// 50,000-note score, "Up an Octave" on two notes of the last measure of a 100-track,
// 2,000-measure score, and one nudge step on a page of 30 staves.
namespace
{
void SelectFirstNotes (CScore& s, int track, int bar, int count)
{
    CSelect* sel = s.GetSelection();
    sel->DeselectAll();
    CTrkBar* tb = s.GetTrkBar (track, bar);
    int n = 0;
    for (CScoreItem* it = nullptr; n < count && tb->GetNextItem (it, NOTE_OBJ); ++n)
        sel->AddItem (it, CSelect::kAllParts, tb, false);
    sel->Recount();
}

void BM_NotesFilterOnFiftyThousandNotes (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (25, 500); // 50,000 quarter notes
    gActiveScore = gMainScore = s.get();
    for (auto _ : state)
    {
        s->GetSelection()->DeselectAll();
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
        s->Undo();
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
    sel->DeselectAll();
    for (int t = 0; t < 30; ++t)
    {
        CTrkBar* tb = s->GetTrkBar (t, 0);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            sel->AddItem (it, CSelect::kAllParts, tb, false);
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
        s->Undo();
        s->ClearUndo();
        state.ResumeTiming();
    }
    gDocManager.m_nudgeClock = nullptr;
    gActiveScore = gMainScore = nullptr;
}
} // namespace

BENCHMARK (BM_NotesFilterOnFiftyThousandNotes)->Unit (benchmark::kMillisecond);
// The untimed undo recalculates the whole score, far longer than the command: a fixed count keeps
// the run short.
BENCHMARK (BM_UpAnOctaveInTheLastMeasure)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_NudgeStepThirtyStaves)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
