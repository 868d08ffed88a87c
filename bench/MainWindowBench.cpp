#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "views/ContentComp.h"

// The main window's menus: all ten are built after every command, each asking every command
// of its items for its current information.
namespace
{
std::unique_ptr<CScore> MakeSelectedScore (int tracks, int bars)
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
                n->SetSelected (true);
            }
        }
    gTrkBar = nullptr;
    return s;
}

void BM_BuildAllMenus (benchmark::State& state)
{
    auto score = MakeSelectedScore ((int) state.range (0), (int) state.range (1));
    gActiveScore = gMainScore = score.get();
    juce::ApplicationCommandManager manager;
    ContentComp content (nullptr);
    SetupKeyMappings (manager, content);
    int items = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < ContentComp::kNumMenus; ++i)
        {
            const juce::PopupMenu menu = content.getMenuForIndex (i, {});
            items += menu.getNumItems();
        }
    }
    benchmark::DoNotOptimize (items);
    content.setApplicationCommandManagerToWatch (nullptr);
    gCommandManager = nullptr;
    gActiveScore = gMainScore = nullptr;
}
} // namespace

BENCHMARK (BM_BuildAllMenus)->ArgNames ({ "tracks", "bars" })->Args ({ 128, 1000 })->Args ({ 8, 100 })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
