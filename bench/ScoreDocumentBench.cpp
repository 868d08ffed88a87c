#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "app/AppGlobals.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"

// Saving and reopening a score of `tracks` x `bars` measures, four quarter notes in each.
namespace
{
juce::File BenchFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String ("kestrune-bench-") + name);
}
} // namespace

static void BM_SaveScore (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore ((int) state.range (0), (int) state.range (1));
    const juce::File f = BenchFile ("save.kstx");
    for (auto _ : state)
        benchmark::DoNotOptimize (s->SaveDocument (f.getFullPathName()));
    state.counters["bytes"] = (double) f.getSize();
    f.deleteFile();
}
BENCHMARK (BM_SaveScore)->Args ({ 50, 500 })->Args ({ 10, 100 })->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_OpenScore (benchmark::State& state)
{
    const juce::File f = BenchFile ("open.kstx");
    MakeQuarterNotesScore ((int) state.range (0), (int) state.range (1))->SaveDocument (f.getFullPathName());
    for (auto _ : state)
    {
        CScore s;
        benchmark::DoNotOptimize (s.Open (f, gArtist, {}));
    }
    f.deleteFile();
}
BENCHMARK (BM_OpenScore)->Args ({ 50, 500 })->Args ({ 10, 100 })->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    gFontNames = juce::StringArray ({ "Arial", "FerunelU", "Times New Roman" });
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
