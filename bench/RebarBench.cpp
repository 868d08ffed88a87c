/*
 * Times two measure-restructuring tasks by the same cycle: select the first measure, begin a new
 * task, hand it to CTaskRunner::DoTask, then read the outcome and undo it with the clock stopped.
 * The score is built once per benchmark, so each run depends on Undo having restored it. The rest
 * task also opens a dialog, which a modal script fills in and closes.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "BenchMain.h"
#include "BenchScores.h"
#include "tasks/CMultiBarDlg.h"
#include "items/CAutoBeam.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "tasks/CMultiBarTask.h"
#include "tasks/CRebarTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"

// "Rebar" of a 4/4 score of eighths whose first measure became 3/4 (counter `measures`:
// the measure count after the run), and "Create Multi-Measure Rest" over a long empty score,
// both through CScore::DoTask and undone between runs.
namespace
{
std::unique_ptr<CScore> MakeEighthsScore (int tracks, int bars)
{
    auto s = MakeEighthNotesScore (tracks, bars);
    // Only the first measure's meter is replaced and the notes stay where they are, which gives
    // the rebar its work. The actual clocks are then recalculated for all measures, from first to
    // last.
    s->GetBar (0)->m_meter.Init (3, false);
    for (int b = 0; b < bars; ++b)
        s->GetBar (b)->CalcActualClocks();
    return s;
}
} // namespace

static void BM_RebarAfterTheFirstMeasureBecameThreeFour (benchmark::State& state)
{
    auto s = MakeEighthsScore (20, 1000);
    gActiveScore = s.get();
    int measures = 0;
    for (auto _ : state)
    {
        s->SetCurrentBar (0, 0);
        auto* task = new CRebarTask();
        task->BeginCruise (s.get(), "Rebar", 9264, 0);
        CTaskRunner::DoTask (*s, task);
        state.PauseTiming();
        // Read before Undo, which takes the new measure division back.
        measures = s->GetNumBars();
        CTaskRunner::Undo (*s);
        // Empties the undo history so that it doesn't grow from one run to the next.
        s->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["measures"] = (double) measures;
    gActiveScore = nullptr;
}
BENCHMARK (BM_RebarAfterTheFirstMeasureBecameThreeFour)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_MultiRestOverFiveHundredEmptyMeasures (benchmark::State& state)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 40, 500, true);
    gActiveScore = s.get();
    CScopedModalScript script ([] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CMultiBarDlg*> (r.component);
        // Requests from any other window get a default answer.
        if (dlg == nullptr)
            return TModalAnswer {};
        dlg->m_count.SetValue (500);
        // The handlers are called by hand, in the order a user would trigger them: the count is
        // entered and reported as changed, then the done button is clicked. m_endResult is read
        // last because the click comes before the answer.
        dlg->labelTextChanged (&dlg->m_count);
        dlg->buttonClicked (&dlg->m_doneBtn);
        return TModalAnswer { dlg->m_endResult, {} };
    });
    int amount = 0;
    for (auto _ : state)
    {
        s->SetCurrentBar (0, 0);
        auto* task = new CMultiBarTask();
        task->BeginCruise (s.get(), "Create Multi-Measure Rest", 9265, 0);
        CTaskRunner::DoTask (*s, task);
        state.PauseTiming();
        // Taken from the first measure, where the rest was requested, and before Undo removes it.
        amount = s->GetBar (0)->m_multiBarAmount;
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["restMeasures"] = (double) amount;
    gActiveScore = nullptr;
}
BENCHMARK (BM_MultiRestOverFiveHundredEmptyMeasures)->Unit (benchmark::kMillisecond)->Iterations (3);

KESTRUNE_BENCH_GUI_MAIN();
