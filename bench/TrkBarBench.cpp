#include <benchmark/benchmark.h>
#include "score/CTrkBar.h"
#include "score/CData.h"

// Inserting items one by one into a track bar that grows to n items, in clock order (the
// common case of entry: each insert starts where the last one went, so n inserts cost about
// n steps) and in reverse (each lands at the front and moves the whole tail).
static void BM_TrkBarInsertAscending (benchmark::State& state)
{
    const int n = (int) state.range (0);
    for (auto _ : state)
    {
        CTrkBar tb;
        tb.Init (nullptr, 0, 0);
        for (int i = 0; i < n; ++i)
            static_cast<CBarItem*> (tb.CreateItem (CONTROLLER_OBJ, i, true))->IBarItem (0, i, 0);
        benchmark::DoNotOptimize (tb.GetTotalLength());
    }
    state.SetComplexityN (n);
}
BENCHMARK (BM_TrkBarInsertAscending)->Arg (1000)->Arg (4000)->Unit (benchmark::kMicrosecond);

static void BM_TrkBarInsertFront (benchmark::State& state)
{
    const int n = (int) state.range (0);
    for (auto _ : state)
    {
        CTrkBar tb;
        tb.Init (nullptr, 0, 0);
        for (int i = 0; i < n; ++i)
            static_cast<CBarItem*> (tb.CreateItem (CONTROLLER_OBJ, n - i, false))->IBarItem (0, n - i, 0);
        benchmark::DoNotOptimize (tb.GetTotalLength());
    }
    state.SetComplexityN (n);
}
BENCHMARK (BM_TrkBarInsertFront)->Arg (1000)->Arg (4000)->Unit (benchmark::kMicrosecond);

// One more item into a track bar that already holds 1,000.
static void BM_TrkBarInsertInto1000 (benchmark::State& state)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    for (int i = 0; i < 1000; ++i)
        static_cast<CBarItem*> (tb.CreateItem (CONTROLLER_OBJ, i, true))->IBarItem (0, i, 0);
    for (auto _ : state)
    {
        auto* r = tb.CreateItem (CONTROLLER_OBJ, 500, false);
        static_cast<CBarItem*> (r)->Delete (&tb);
        state.PauseTiming();
        tb.PackItems();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_TrkBarInsertInto1000);

// Sorting a track bar of n items read in reverse clock order.
static void BM_TrkBarSortReversed (benchmark::State& state)
{
    const int n = (int) state.range (0);
    for (auto _ : state)
    {
        state.PauseTiming();
        CTrkBar tb;
        tb.Init (nullptr, 0, 0);
        CData d;
        for (int i = 0; i < n; ++i)
        {
            d.IBarItem (0, n - i, 0);
            tb.GetItems()->Append (&d);
        }
        state.ResumeTiming();
        tb.SortItems();
    }
    state.SetComplexityN (n);
}
BENCHMARK (BM_TrkBarSortReversed)->RangeMultiplier (2)->Range (125, 2000)->Complexity();

BENCHMARK_MAIN();
