#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "score/CData.h"
#include "tasks/CClipboard.h"
#include "tasks/CPasteTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "tasks/TCopyRecord.h"

// Copy and paste through the clipboard block: 8 bars x 20 tracks inside a 1,000-measure score,
// one bar of 30 staves pasted into bar 1 of a 2,000-measure score (the repair must not walk
// the measures after it, nor must its undo), and 8 bars holding 1,000 controller events each.
namespace
{
void SelectRange (CScore& s, int t1, int b1, int t2, int b2)
{
    CSelect* sel = s.GetSelection();
    sel->DeselectAll (gArtist);
    for (int t = t1; t <= t2; ++t)
        for (int b = b1; b <= b2; ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                sel->AddItem (it, CSelect::kAllParts, tb, nullptr);
        }
}

void Paste (CScore& s, int track, int bar)
{
    s.SetCurrent (track, 0, bar, 0);
    auto* task = new CPasteTask();
    task->BeginCruise (&s, "Paste", 8466, 0);
    CTaskRunner::DoTask (s, task);
}

void BM_CopyEightBarsTwentyTracks (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (20, 1000);
    gActiveScore = s.get();
    SelectRange (*s, 0, 500, 19, 507);
    for (auto _ : state)
        CopyToClipboard (gCopyRecord);
    state.counters["blockBytes"] = (double) gClipboard.GetBlock().getSize();
    gActiveScore = nullptr;
}

void BM_PasteEightBarsTwentyTracks (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (20, 1000);
    gActiveScore = s.get();
    SelectRange (*s, 0, 500, 19, 507);
    CopyToClipboard (gCopyRecord);
    s->GetSelection()->DeselectAll (gArtist);
    for (auto _ : state)
    {
        Paste (*s, 0, 100);
        state.PauseTiming();
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    gActiveScore = nullptr;
}

// A score of 30 staves and `bars` measures, active, with bar 5 of every staff on the clipboard.
std::unique_ptr<CScore> ThirtyStavesWithBarFiveCopied (int bars)
{
    auto s = MakeQuarterNotesScore (30, bars);
    gActiveScore = s.get();
    SelectRange (*s, 0, 5, 29, 5);
    CopyToClipboard (gCopyRecord);
    s->GetSelection()->DeselectAll (gArtist);
    return s;
}

// One bar of 30 staves into bar 1: the time must not grow with the measures after it.
void BM_PasteOneBarThirtyStaves (benchmark::State& state)
{
    auto s = ThirtyStavesWithBarFiveCopied ((int) state.range (0));
    for (auto _ : state)
    {
        Paste (*s, 0, 1);
        state.PauseTiming();
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    gActiveScore = nullptr;
}

// Undo of that paste: it works out again only the measures the paste did. Counter: the bytes
// the paste's step holds.
void BM_UndoPasteOneBarThirtyStaves (benchmark::State& state)
{
    auto s = ThirtyStavesWithBarFiveCopied ((int) state.range (0));
    size_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Paste (*s, 0, 1);
        if (s->GetUndoCount() > 0)
            bytes = s->GetUndoEntry (s->GetUndoCount() - 1)->GetSavedBytes();
        state.ResumeTiming();
        CTaskRunner::Undo (*s);
        state.PauseTiming();
        s->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["undoBytes"] = (double) bytes;
    gActiveScore = nullptr;
}

// 8 bars of one track holding 1,000 controller events each, pasted at bar 20.
void BM_PasteControllerEvents (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (1, 40);
    gActiveScore = s.get();
    for (int b = 0; b < 8; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        for (int e = 0; e < 1000; ++e)
        {
            auto* ev = static_cast<CData*> (tb->CreateItem (CONTROLLER_OBJ, e * 1920 / 1000, true));
            if (ev == nullptr)
                break;
            ev->IBarItem (0, e * 1920 / 1000, 0);
            ev->SetData (7, e % 128); // controller 7, the bytes live in the slot field
        }
    }
    SelectRange (*s, 0, 0, 0, 7);
    CopyToClipboard (gCopyRecord);
    s->GetSelection()->DeselectAll (gArtist);
    for (auto _ : state)
    {
        Paste (*s, 0, 20);
        state.PauseTiming();
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    gActiveScore = nullptr;
}
} // namespace

BENCHMARK (BM_CopyEightBarsTwentyTracks)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PasteEightBarsTwentyTracks)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PasteOneBarThirtyStaves)->Arg (200)->Arg (2000)->Arg (20000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_UndoPasteOneBarThirtyStaves)->Arg (100)->Arg (200)->Arg (2000)->Arg (10000)->Arg (20000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PasteControllerEvents)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
