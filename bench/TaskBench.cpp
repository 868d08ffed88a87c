/*
 * Measures how a one-bar edit, its undo and its redo scale with score length, from 100 to 10,000
 * bars, and what one addition to a large selection costs. The three tie benchmarks share RunPhase,
 * which goes through the same sequence each time and moves just the timed stretch. The scores are
 * published through gActiveScore, which is cleared before the owning pointer frees them.
 */
#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "tasks/CAddTieTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"

// One undoable edit at the end of a long score: "Add Tie" on the first two notes of track 0's
// last measure through CScore::DoTask, then its undo and redo. Phases are timed apart; the
// others run with the clock paused.
namespace
{
constexpr int kTracks = 20;

std::unique_ptr<CScore> MakeTieScore (int bars)
{
    auto s = MakeQuarterNotesScore (kTracks, bars);
    // the two notes to tie share their head
    CTrkBar* tb = s->GetTrkBar (0, bars - 1);
    CScoreItem* first = nullptr;
    tb->GetNextNote (first, { 0, 0 });
    // Starting from the first note makes the next call step on to the second.
    CScoreItem* second = first;
    tb->GetNextNote (second, { 0, 0 });
    *static_cast<CRawNote*> (second)->GetHead (0) = *static_cast<CRawNote*> (first)->GetHead (0);
    gActiveScore = s.get();
    return s;
}

void SelectPair (CScore& s)
{
    CTrkBar* tb = s.GetTrkBar (0, s.GetNumBars() - 1);
    int n = 0;
    // The count is tested before the fetch, so a third note is not looked up; a bar with fewer
    // than two notes ends the loop early.
    for (CScoreItem* it = nullptr; n < 2 && tb->GetNextNote (it, { 0, 0 }); ++n)
        s.GetSelection()->AddItem (it, CSelect::kAllParts, tb, nullptr);
}

CAddTieTask* TieTask (CScore& s)
{
    auto* t = new CAddTieTask();
    t->BeginCruise (&s, "Add Tie", CAddTieTask::kTie, 0);
    return t;
}

// Selects which step of RunPhase has the clock running.
enum Phase { kEdit, kUndo, kRedo };

// Edit, undo, redo and a final undo run in every pass, because a redo needs an undo before it and
// an undo needs an edit. With kRedo, for example, the clock runs around the Redo call and stays
// paused for DoTask and both undos.
void RunPhase (benchmark::State& state, Phase phase)
{
    auto s = MakeTieScore ((int) state.range (0));
    size_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // SelectPair adds to the selection, so what the last pass left has to go first.
        s->GetSelection()->DeselectAll (gArtist);
        SelectPair (*s);
        CAddTieTask* task = TieTask (*s);
        if (phase == kEdit)
            state.ResumeTiming();
        CTaskRunner::DoTask (*s, task);
        if (phase == kEdit)
            state.PauseTiming();
        // The newest entry is the last one: with one entry the index is 0. The test keeps an empty
        // list from giving index -1.
        if (s->GetUndoCount() > 0)
            bytes = s->GetUndoEntry (s->GetUndoCount() - 1)->GetSavedBytes();
        if (phase == kUndo)
            state.ResumeTiming();
        CTaskRunner::Undo (*s);
        if (phase == kUndo)
            state.PauseTiming();
        if (phase == kRedo)
            state.ResumeTiming();
        CTaskRunner::Redo (*s);
        if (phase == kRedo)
            state.PauseTiming();
        // Takes the redone tie off again, so the next pass edits the same untied notes.
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        // The clock must be running at the end of the body, since the next pass begins by pausing
        // it.
        state.ResumeTiming();
    }
    state.counters["undoBytes"] = (double) bytes;
    gActiveScore = nullptr;
}
} // namespace

static void BM_AddTieEdit (benchmark::State& state) { RunPhase (state, kEdit); }
static void BM_AddTieUndo (benchmark::State& state) { RunPhase (state, kUndo); }
static void BM_AddTieRedo (benchmark::State& state) { RunPhase (state, kRedo); }
BENCHMARK (BM_AddTieEdit)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_AddTieUndo)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_AddTieRedo)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (5);

// Select All, then one more item added to the selection: the recount walks the range.
static void BM_SelectAllThenAddItem (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (kTracks, (int) state.range (0));
    gActiveScore = s.get();
    s->GetSelection()->SelectTracks (0, 0, kTracks - 1, 8, false);
    CTrkBar* tb = s->GetTrkBar (0, 0);
    CScoreItem* it = nullptr;
    // Looked up once before the loop, so finding the note is not part of the time.
    tb->GetNextNote (it, { 0, 0 });
    for (auto _ : state)
        s->GetSelection()->AddItem (it, CSelect::kAllParts, tb, nullptr);
    state.counters["selected"] = (double) s->GetSelection()->m_numSelected;
    // The fit is made against the number of selected items, not the bar count given as the
    // argument.
    state.SetComplexityN (s->GetSelection()->m_numSelected);
    gActiveScore = nullptr;
}
BENCHMARK (BM_SelectAllThenAddItem)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
