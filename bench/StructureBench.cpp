/*
 * Times three whole-score edits, with score building left outside the timed loop. In a pass,
 * heap-allocated tasks go through CTaskRunner::DoTask with the clock running; then the clock is
 * paused while they are undone and the undo list is cleared, so the next pass starts from an empty
 * list. The builder publishes its score in gActiveScore, and each benchmark sets that pointer back
 * to null before its own unique_ptr frees the score.
 */
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "commands/CurrentRecords.h"
#include "BenchScores.h"
#include "dialogs/CKeySigDlg.h"
#include "dialogs/CMeterDlg.h"
#include "platform/CModalSeam.h"
#include "tasks/CInsertMeasureTask.h"
#include "tasks/CKeySigTask.h"
#include "tasks/CMeterTask.h"
#include "tasks/CTaskRunner.h"

// Structure edits on a long, wide score through CScore::DoTask, the dialogs answered through
// the modal seam: "Insert Measure Before" at measure 1 (counters: bytes the undo list holds, in
// all and a step), every measure set to 3/4, and D major with "Transpose" over the whole score.
namespace
{
constexpr int kStructureTracks = 40;
constexpr int kStructureBars = 1000;

// The caller owns the score; gActiveScore merely borrows it and has to be reset before the score
// goes.
std::unique_ptr<CScore> MakeStructureScore()
{
    auto s = MakeQuarterNotesScore (kStructureTracks, kStructureBars);
    gActiveScore = s.get();
    s->SetCurrentBar (0, 0);
    return s;
}

// Adds up what the undo entries report as saved; an empty list gives 0.
size_t UndoBytes (CScore& s)
{
    size_t n = 0;
    for (int i = 0; i < s.GetUndoCount(); ++i)
        n += s.GetUndoEntry (i)->GetSavedBytes();
    return n;
}
} // namespace

// 50 insertions a run: the figure per edit is the time / 50.
static void BM_InsertMeasureBefore50 (benchmark::State& state)
{
    auto s = MakeStructureScore();
    size_t bytes = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 50; ++i)
        {
            // Back to the first bar before each insertion, so that the 50 edits start from the
            // same place.
            s->SetCurrentBar (0, 0);
            auto* task = new CInsertMeasureTask();
            task->BeginCruise (s.get(), "Insert Measure(s)", 9217, 0);
            CTaskRunner::DoTask (*s, task);
        }
        state.PauseTiming();
        // The size has to be read here: the undo loop and ClearUndo below take the list apart.
        bytes = UndoBytes (*s);
        // Runs until the position is 0 instead of counting to 50, so it does not depend on how
        // many undo steps the edits made.
        while (s->GetUndoPos() > 0)
            CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["undoBytes"] = (double) bytes;
    // The last pass's total over its 50 edits: 5,000,000 bytes would give 100,000 a step.
    state.counters["undoBytesPerStep"] = (double) bytes / 50.0;
    // Read after the undoing, so it shows whether the bar count came back to its start value.
    state.counters["bars"] = (double) s->GetNumBars();
    gActiveScore = nullptr;
}
BENCHMARK (BM_InsertMeasureBefore50)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_AllMeasuresToThreeFour (benchmark::State& state)
{
    auto s = MakeStructureScore();
    // Any dialog other than the meter dialog gets a default answer.
    CScopedModalScript script ([] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CMeterDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        dlg->ChoosePreset (3);
        dlg->m_region.m_from.SetValue (1);
        dlg->m_region.m_to.SetValue (kStructureBars);
        dlg->buttonClicked (&dlg->m_doneBtn);
        // The result is read after the click, so the answer carries what the Done handler left
        // there.
        return TModalAnswer { dlg->m_endResult, {} };
    });
    for (auto _ : state)
    {
        auto* task = new CMeterTask();
        task->BeginCruise (s.get(), "Set Time Signature", 9249, 0);
        CTaskRunner::DoTask (*s, task);
        state.PauseTiming();
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    gActiveScore = nullptr;
}
BENCHMARK (BM_AllMeasuresToThreeFour)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_DMajorTransposedOverTheScore (benchmark::State& state)
{
    auto s = MakeStructureScore();
    CScopedModalScript script ([] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CKeySigDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        dlg->m_region.m_to.SetValue (kStructureBars);
        dlg->SetCode (10);
        // These two are static and outlast the dialog, which is why ResetSettings is called after
        // the loop.
        CKeySigDlg::s_transpose = true;
        CKeySigDlg::s_up = true;
        dlg->buttonClicked (&dlg->m_doneBtn);
        return TModalAnswer { dlg->m_endResult, {} };
    });
    for (auto _ : state)
    {
        auto* task = new CKeySigTask();
        task->BeginCruise (s.get(), "Set Key Signature", 9248, 0);
        CTaskRunner::DoTask (*s, task);
        state.PauseTiming();
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    CKeySigDlg::ResetSettings();
    gActiveScore = nullptr;
}
BENCHMARK (BM_DMajorTransposedOverTheScore)->Unit (benchmark::kMillisecond)->Iterations (3);

KESTRUNE_BENCH_GUI_MAIN();
