#include <benchmark/benchmark.h>
#include "app/AppGlobals.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"

// Saving and reopening a score of `tracks` x `bars` measures, four quarter notes in each.
namespace
{
std::unique_ptr<CScore> MakeNotesScore (int tracks, int bars)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (tracks, bars, true);
    for (int t = 0; t < tracks; ++t)
        for (int b = 0; b < bars; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            gTrkBar = tb;
            for (int q = 0; q < 4; ++q)
            {
                auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, q * 480));
                TInsertRecord rec;
                rec.clock = q * 480;
                rec.slot = q * 256;
                rec.value = 3;
                rec.sPos = q;
                n->IBarItemAt (rec);
            }
        }
    gTrkBar = nullptr;
    return s;
}

juce::File BenchFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String ("kestrune-bench-") + name);
}
} // namespace

static void BM_SaveScore (benchmark::State& state)
{
    auto s = MakeNotesScore ((int) state.range (0), (int) state.range (1));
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
    MakeNotesScore ((int) state.range (0), (int) state.range (1))->SaveDocument (f.getFullPathName());
    for (auto _ : state)
    {
        CScore s;
        benchmark::DoNotOptimize (s.Open (f));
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
