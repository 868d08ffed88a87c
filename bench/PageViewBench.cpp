#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "BenchMain.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "views/CRuler.h"
#include "views/CScoreView.h"
#include "commands/CurrentRecords.h"

// The page view's rulers are repainted on every scroll step: their cost must not grow with the
// number of pages, since only the pages in view are measured out.
namespace
{
void BM_RulerPaint (benchmark::State& state)
{
    const int pages = (int) state.range (0);
    CScore score;
    score.SetupNewScore (ProgramLayoutContext (&score), 2, 8, true);
    while (score.GetPageCount() < pages)
        score.InsertPage (score.GetPageCount());
    score.Renumber (false);
    gActiveScore = gMainScore = &score;

    juce::Component area;
    area.setSize (1400, 900);
    juce::Viewport port;
    CScoreView view;
    gScoreView = &view;
    port.setViewedComponent (&view, false);
    area.addAndMakeVisible (port);
    port.setBounds (26, 26, 1370, 870);
    CRuler ruler (true);
    area.addAndMakeVisible (ruler);
    ruler.setBounds (0, 0, 1400, 16);
    view.SetScore (&score);
    port.setViewPosition (view.getWidth() / 2, 0); // the middle of the pages

    juce::Image image (juce::Image::ARGB, ruler.getWidth(), ruler.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        ruler.paint (g);
    }
    state.counters["panes"] = view.GetNumPanes();
    view.DeletePanes();
    port.setViewedComponent (nullptr, false);
    gScoreView = nullptr;
    gActiveScore = gMainScore = nullptr;
}
} // namespace

BENCHMARK (BM_RulerPaint)->ArgName ("pages")->Arg (3)->Arg (30)->Arg (300)->Unit (benchmark::kMicrosecond);

KESTRUNE_BENCH_GUI_MAIN()
