#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "commands/CurrentRecords.h"
#include "../tests/support/XErrorTolerance.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "libraries/CExpressionLib.h"
#include "panels/CLyricPanel.h"
#include "panels/tools/CExprPanel.h"
#include "score/CScore.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"

// The tool panel's Text and Lyrics pages: lyrics applied on a large score (the undo snapshot is
// the cost: its bytes are reported), the expression list painted with a large user library in
// a 600-pixel view, and one typed key of the list's search.
namespace
{
void BM_ApplyLyrics64Syllables (benchmark::State& state)
{
    auto score = MakeQuarterNotesScore (40, 400);
    gActiveScore = gMainScore = score.get();
    CLyricPanel panel;
    juce::StringArray words;
    for (int i = 0; i < 64; ++i)
        words.add ("la" + juce::String (i));
    const juce::String text = words.joinIntoString (" ");
    size_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        score->SetCurrent (20, 0, 100, 0);
        state.ResumeTiming();
        panel.ApplyLyrics (text);
        state.PauseTiming();
        if (CScoreTask* task = score->GetUndoEntry (score->GetUndoCount() - 1))
            bytes = task->GetSavedBytes();
        CTaskRunner::Undo (*score);
        state.ResumeTiming();
    }
    state.counters["snapshotBytes"] = (double) bytes;
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_ApplyLyrics64Syllables)->Unit (benchmark::kMillisecond);

// A library of 2,000 user definitions.
struct TLargeLibrary
{
    CExpressionLib saved = gExpressionLib;
    TLargeLibrary()
    {
        for (int i = 0; i < 2000; ++i)
        {
            TExpressionDef d;
            d.SetName ("user " + juce::String (i).paddedLeft ('0', 4));
            d.bDefault = 0;
            gExpressionLib.Add (d);
        }
    }
    ~TLargeLibrary() { gExpressionLib = saved; }
};

void BM_ExpressionListPaint (benchmark::State& state)
{
    TLargeLibrary library;
    CExprPanel list;
    list.setSize (232, (gExpressionLib.GetCount() + 2) / 3 * 20 + 58);
    juce::Image image (juce::Image::ARGB, 232, 600, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.setOrigin ({ 0, -300 }); // the part of the list the view shows
        g.reduceClipRegion (0, 300, 232, 600);
        list.paint (g);
    }
}
BENCHMARK (BM_ExpressionListPaint)->Unit (benchmark::kMillisecond);

void BM_ExpressionListTypedKey (benchmark::State& state)
{
    TLargeLibrary library;
    CExprPanel list;
    list.setSize (232, 600);
    juce::Image image (juce::Image::ARGB, 232, 600, true);
    {
        juce::Graphics g (image);
        list.paint (g);
    }
    juce::int64 now = 0;
    for (auto _ : state)
    {
        now += 1000; // each key a new search
        benchmark::DoNotOptimize (list.FindByTypingAt (juce::KeyPress ('u', {}, 'u'), now));
    }
}
BENCHMARK (BM_ExpressionListTypedKey)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ToleranceForXErrors();
    if (gFontNames.isEmpty())
        LoadFontNames (gFontNames);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
