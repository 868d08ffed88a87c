#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "commands/CurrentRecords.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"

// The main view over a score of 128 tracks x 2,000 measures: its layout (run on every tick of
// a panel slide), the transport bar's 20 ms tick and the main view's 100 ms tick; then a long
// operation's progress steps and the opening of a 1,000-measure score with the bar showing.
namespace
{
struct TMainViewRig
{
    std::unique_ptr<CScore> score = MakeQuarterNotesScore (128, 2000);
    juce::ApplicationCommandManager manager;
    ContentComp content { nullptr };

    TMainViewRig()
    {
        gActiveScore = gMainScore = score.get();
        SetupKeyMappings (manager, content);
        View().setSize (1280, 720);
        View().SetScore (score.get());
        View().OnTimer(); // the first tick only sets the period
    }
    ~TMainViewRig()
    {
        View().SetScore (nullptr);
        content.setApplicationCommandManagerToWatch (nullptr);
        gCommandManager = nullptr;
        gActiveScore = gMainScore = nullptr;
    }
    CMainView& View() { return *content.GetMainView(); }
};

// Made in main, inside the framework's lifetime, and only once: the score takes seconds.
TMainViewRig* gRig = nullptr;
TMainViewRig& Rig() { return *gRig; }

void BM_MainViewResized (benchmark::State& state)
{
    CMainView& view = Rig().View();
    int w = 1280;
    for (auto _ : state)
    {
        w = w == 1280 ? 1290 : 1280; // a size change, as a sliding panel makes
        view.setSize (w, 720);
    }
}
BENCHMARK (BM_MainViewResized)->Unit (benchmark::kMicrosecond);

void BM_TransportTick (benchmark::State& state)
{
    CTransport* transport = Rig().View().GetTransport();
    for (auto _ : state)
        transport->Tick();
}
BENCHMARK (BM_TransportTick)->Unit (benchmark::kMicrosecond);

void BM_MainViewTick (benchmark::State& state)
{
    CMainView& view = Rig().View();
    for (auto _ : state)
        view.OnTimer();
}
BENCHMARK (BM_MainViewTick)->Unit (benchmark::kMicrosecond);

// 1,000 progress steps in a row (one iteration): the strip lets the message loop run at most once per 20 ms,
// so the steps cost far less than 20 ms each.
void BM_ProgressSteps (benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            AdvanceProgress (0.001f);
        AdvanceProgress (0.0f);
    }
}
BENCHMARK (BM_ProgressSteps)->Unit (benchmark::kMillisecond)->Iterations (3);

// Opening a 16-track x 1,000-measure score through the document list while the window's
// transport bar (and its progress strip) is up.
void BM_OpenThousandMeasures (benchmark::State& state)
{
    const juce::File f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("kestrune-mainview-bench-" + juce::String (juce::Time::currentTimeMillis()) + ".kstx");
    MakeQuarterNotesScore (16, 1000)->SaveDocument (f.getFullPathName());
    for (auto _ : state)
    {
        gDocManager.OpenScore (f, false);
        state.PauseTiming();
        CloseEveryScore();
        state.ResumeTiming();
    }
    f.deleteFile();
    gActiveScore = gMainScore = Rig().score.get();
}
BENCHMARK (BM_OpenThousandMeasures)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    {
        TMainViewRig rig;
        gRig = &rig;
        benchmark::RunSpecifiedBenchmarks();
        gRig = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
