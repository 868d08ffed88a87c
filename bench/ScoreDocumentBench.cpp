#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "app/AppGlobals.h"
#include "app/SafeXml.h"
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

// A text of 1,000 elements of range(0) attributes each, as the readers parse it: ten times the
// attributes should cost about ten times the time (adding each through the framework's
// element searched the others first, a hundred times).
static void BM_ParseAttributes (benchmark::State& state)
{
    const int attributes = (int) state.range (0);
    juce::String element = "<e";
    for (int i = 0; i < attributes; ++i)
        element << " a" << i << "=\"" << i << "\"";
    element << "/>\n";
    juce::MemoryOutputStream text;
    text << "<root>\n";
    for (int i = 0; i < 1000; ++i)
        text << element;
    text << "</root>\n";
    for (auto _ : state)
    {
        auto root = ParseXmlSafely (text.getData(), text.getDataSize());
        if (root == nullptr || root->getNumChildElements() != 1000)
            state.SkipWithError ("not read");
        benchmark::DoNotOptimize (root);
    }
    state.counters["attributes"] = attributes * 1000.0;
}
BENCHMARK (BM_ParseAttributes)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    gFontNames = juce::StringArray ({ "Arial", "FerunelU", "Times New Roman" });
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
