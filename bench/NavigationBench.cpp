#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "BenchScores.h"
#include "items/CTempo.h"
#include "score/CBar.h"

// Time-to-position lookups on a long score whose every measure changes tempo four times, as
// playback and the video follow do on each tick.
namespace
{
std::unique_ptr<CScore> MakeTempoScore (int bars, int temposPerBar)
{
    auto s = MakeQuarterNotesScore (1, bars);
    for (int b = 0; b < bars; ++b)
        for (int k = 0; k < temposPerBar; ++k)
        {
            CTempo t (9000 + 1000 * k, 3, false);
            t.m_clock = (int16_t) (k * 1920 / temposPerBar);
            s->GetBar (b)->AddItem (&t);
        }
    s->Recalc (ProgramLayoutContext (s.get()));
    return s;
}

void TimeToPosition (benchmark::State& state)
{
    auto s = MakeTempoScore (1000, (int) state.range (0));
    const double end = s->GetTimeAt (999, 1919);
    TScoreCursor hit {};
    int i = 0;
    for (auto _ : state)
    {
        // 10,000 evenly spread times through the score
        s->TimeToPosition (&hit, end * (i++ % 10000) / 10000.0);
        benchmark::DoNotOptimize (hit.m_clock);
    }
}
BENCHMARK (TimeToPosition)->Arg (1)->Arg (4)->Arg (16);

void GetTimeAt (benchmark::State& state)
{
    auto s = MakeTempoScore (1000, 4);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (s->GetTimeAt (i++ % 1000, 1500));
}
BENCHMARK (GetTimeAt);

// The staff under the pointer on a page of 30 staves, as every mouse move over the page asks.
void FindStaffAt (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (30, 16);
    const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
    TScoreCursor hit {};
    int i = 0;
    for (auto _ : state)
    {
        // a 100 x 100 grid of points over the page
        const int k = i++ % 10000;
        hit.m_page = 0;
        s->FindStaffAt (TPoint { w * (k % 100) / 100, h * (k / 100) / 100 }, &hit);
        benchmark::DoNotOptimize (hit.m_track);
    }
}
BENCHMARK (FindStaffAt);
} // namespace

BENCHMARK_MAIN();
