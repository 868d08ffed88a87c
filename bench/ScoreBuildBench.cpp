#include <benchmark/benchmark.h>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

// Building the skeleton of a score: tracks with one track bar per measure, measures with
// their beat charts, one system with a staff per track. The arrays grow one record at a time
// (as inserting measures and tracks does), so the growth of the storage shows.
static void BuildScore (CScore& s, int tracks, int bars)
{
    for (int b = 0; b < bars; ++b)
    {
        s.Bars().Add (CBar());
        s.Bars()[b].Init (&s, b, 0);
    }
    for (int t = 0; t < tracks; ++t)
    {
        s.Tracks().Add (CTrack());
        CTrack& tr = s.Tracks()[t];
        tr.Init (&s, t);
        for (int b = 0; b < bars; ++b)
            tr.InsertTrkBar (b, &s);
    }
    s.Lines().Add (CLine());
    s.Lines()[0].Init (&s, 0, 0, tracks);
}

static void BM_BuildScore100Tracks (benchmark::State& state)
{
    const int bars = (int) state.range (0);
    for (auto _ : state)
    {
        CScore s;
        BuildScore (s, 100, bars);
        benchmark::DoNotOptimize (s.GetNumBars());
    }
    state.SetComplexityN (bars);
}
BENCHMARK (BM_BuildScore100Tracks)->Arg (125)->Arg (250)->Arg (500)->Arg (1000)->Unit (benchmark::kMillisecond)->Complexity();

// Inserting a measure in front of a long score moves every track's tail once: linear per insert.
static void BM_InsertMeasureAtFront (benchmark::State& state)
{
    const int bars = (int) state.range (0);
    CScore s;
    BuildScore (s, 100, bars);
    for (auto _ : state)
    {
        for (auto& t : s.Tracks())
            t.InsertTrkBar (0, &s);
        state.PauseTiming();
        for (auto& t : s.Tracks())
            t.RemoveTrkBar (0);
        state.ResumeTiming();
    }
    state.SetComplexityN (bars);
}
BENCHMARK (BM_InsertMeasureAtFront)->Arg (250)->Arg (500)->Arg (1000)->Complexity();

BENCHMARK_MAIN();
