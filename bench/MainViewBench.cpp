#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"

// The main view over a score of 128 tracks x 2,000 measures: its layout (run on every tick of
// a panel slide), the transport bar's 20 ms tick and the main view's 100 ms tick.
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
