/*
 * Measures the building of a ContentComp's menus while the global score pointers refer to a
 * generated quarter-note score, with key mappings set up on a local command manager beforehand.
 */
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "commands/CurrentRecords.h"
#include "BenchScores.h"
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
void BM_BuildAllMenus (benchmark::State& state)
{
    auto score = MakeQuarterNotesScore ((int) state.range (0), (int) state.range (1), true);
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
            // Adding up the item counts gives each built menu a use, and the total goes to
            // DoNotOptimize after the loop.
            items += menu.getNumItems();
        }
    }
    benchmark::DoNotOptimize (items);
    // The watch and the globals are released while the manager and score, both locals, still
    // exist.
    content.setApplicationCommandManagerToWatch (nullptr);
    gCommandManager = nullptr;
    gActiveScore = gMainScore = nullptr;
}
} // namespace

// The first case holds 128,000 track bars, the second 800, so 160 times fewer.
BENCHMARK (BM_BuildAllMenus)->ArgNames ({ "tracks", "bars" })->Args ({ 128, 1000 })->Args ({ 8, 100 })
    ->Unit (benchmark::kMillisecond);

KESTRUNE_BENCH_GUI_MAIN()
