#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "commands/CurrentRecords.h"
#include "BenchOpenScoreRig.h"
#include "UndoCost.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "commands/CDocManager.h"
#include "panels/CLayoutPanel.h"
#include "panels/layout/CFontMapView.h"
#include "panels/layout/CPartsPanel.h"
#include "panels/layout/CScorePanel.h"
#include "score/CScore.h"
#include "tasks/CScoreTask.h"
#include "views/CMainView.h"
#include "views/ContentComp.h"

// The layout panel over the main view: a size-slider drag on a 40-page part (a step lays the part
// out at most ten times a second, and once more at the drag's end), a font-map preview drag on
// a 30-page score (the score takes the offsets at mouse-up) and 100 "Measures per system" edits
// on a 300-page score, with the memory they leave behind and the bytes their steps hold.
namespace
{
struct TLayoutPanelRig : TOpenScoreRig
{
    // Opens a score of two tracks (with their default parts) whose main score, or its first
    // part, has at least `pages` pages, through a file as a user would; the layout panel shows
    // its Parts tab on the main row or that part's row.
    CScore* Open (int pages, bool part)
    {
        const auto make = [] (int bars) {
            auto s = MakeEighthNotesScore (2, bars);
            s->GetTrack (0)->SetName ("Flute");
            s->GetTrack (1)->SetName ("Cello");
            s->MakeDefaultParts();
            return s;
        };
        const auto shownPages = [part] (CScore&) {
            if (gLayoutPanel == nullptr || gPartsPanel == nullptr)
                return -1;
            gLayoutPanel->setSize (300, 900);
            gLayoutPanel->setVisible (true);
            gLayoutPanel->Show (true);
            gLayoutPanel->SelectTab (1, false);
            gPartsPanel->SelectPartRow (part ? CPartsPanel::GetPartRow (0) : 0);
            return gActiveScore->GetPageCount();
        };
        if (OpenPages (pages, make, shownPages) == nullptr || gLayoutPanel == nullptr)
            return nullptr;
        return gMainScore;
    }
};

TLayoutPanelRig* gRig = nullptr;

juce::MouseEvent MouseAt (juce::Component* c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, c, c, juce::Time::getCurrentTime(), p.toFloat(), juce::Time::getCurrentTime(), 1,
                             false);
}

CScore* OpenOrSkip (benchmark::State& state, int pages, bool part)
{
    CScore* main = gRig->Open (pages, part);
    if (main == nullptr)
        state.SkipWithError ("no layout panel");
    return main;
}

// The font map's preview over a mapped character.
CFontCharPane& MapPreview()
{
    auto& view = gLayoutPanel->m_scorePanel->m_fontMapView;
    view.Entry (40) = { (uint16_t) 0xE062, 0, 24, 0x42, 0, 0 };
    view.StoreToScore();
    view.SelectCode (40);
    return view.m_preview;
}

// One value change of a running drag of the part's size slider, as the slider sends it.
void BM_SizeSliderDragStep (benchmark::State& state)
{
    CScore* main = OpenOrSkip (state, 40, true);
    if (main == nullptr)
        return;
    CPartsPanel& parts = *gPartsPanel;
    parts.m_tabs->setCurrentTabIndex (0);
    const int pages = gActiveScore->GetPageCount();
    auto& slider = parts.m_sizeSlider;
    parts.sliderDragStarted (&slider);
    int v = 85;
    for (auto _ : state)
    {
        v = v <= 60 ? 85 : v - 1;
        slider.setValue (v, juce::sendNotificationSync);
    }
    parts.sliderDragEnded (&slider);
    state.counters["part_pages"] = (double) pages;
}
BENCHMARK (BM_SizeSliderDragStep)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// The layout one step runs when it is due: the part laid out again at a new size.
void BM_SizeSliderLayout (benchmark::State& state)
{
    CScore* main = OpenOrSkip (state, 40, true);
    if (main == nullptr)
        return;
    CPartsPanel& parts = *gPartsPanel;
    auto& slider = parts.m_sizeSlider;
    int v = 85;
    for (auto _ : state)
    {
        v = v == 85 ? 84 : 85;
        slider.setValue (v, juce::dontSendNotification);
        parts.ApplyScoreSize();
    }
    state.counters["part_pages"] = (double) gActiveScore->GetPageCount();
}
BENCHMARK (BM_SizeSliderLayout)->Unit (benchmark::kMillisecond);

// One mouse-drag event over the font map's preview, with the preview painted as the repaint does.
void BM_FontMapPreviewDrag (benchmark::State& state)
{
    CScore* main = OpenOrSkip (state, 30, false);
    if (main == nullptr)
        return;
    auto& preview = MapPreview();
    preview.setSize (std::max (preview.getWidth(), 100), std::max (preview.getHeight(), 100));
    juce::Image image (juce::Image::ARGB, preview.getWidth(), preview.getHeight(), true);
    preview.mouseDown (MouseAt (&preview, { 50, 50 }));
    int x = 50;
    for (auto _ : state)
    {
        x = x >= 60 ? 40 : x + 1;
        preview.mouseDrag (MouseAt (&preview, { x, 50 }));
        juce::Graphics g (image);
        preview.paint (g);
    }
    preview.mouseUp (MouseAt (&preview, { x, 50 }));
    state.counters["score_pages"] = (double) main->GetPageCount();
}
BENCHMARK (BM_FontMapPreviewDrag)->Unit (benchmark::kMillisecond);

// The mouse-up that ends such a drag: the score takes the offsets and is drawn again.
void BM_FontMapPreviewMouseUp (benchmark::State& state)
{
    CScore* main = OpenOrSkip (state, 30, false);
    if (main == nullptr)
        return;
    auto& preview = MapPreview();
    int x = 50;
    for (auto _ : state)
    {
        preview.mouseDown (MouseAt (&preview, { 50, 50 }));
        x = x == 50 ? 55 : 50;
        preview.mouseDrag (MouseAt (&preview, { x, 50 }));
        preview.mouseUp (MouseAt (&preview, { x, 50 }));
    }
    state.counters["score_pages"] = (double) main->GetPageCount();
}
BENCHMARK (BM_FontMapPreviewMouseUp)->Unit (benchmark::kMillisecond);

// 100 edits of the main score's "Measures per system" range (one iteration), each a
// "Change Layout" step that breaks the systems again; counters `rss_growth_mb` and the bytes
// the steps hold, the last one trimmed as the next edit would.
void BM_HundredMeasuresPerSystemEdits (benchmark::State& state)
{
    CScore* main = OpenOrSkip (state, 300, false);
    if (main == nullptr)
        return;
    CPartsPanel& parts = *gPartsPanel;
    parts.m_tabs->setCurrentTabIndex (1);
    const int pages = main->GetPageCount();
    const int stepsBefore = main->GetUndoCount();
    const double before = RssMb();
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
        {
            const int n = 2 + i % 3;
            parts.m_measuresMin.SetValue (n);
            parts.m_measuresMax.SetValue (n);
            parts.m_measuresBox.setToggleState (! parts.m_measuresBox.getToggleState(), juce::dontSendNotification);
            parts.buttonClicked (&parts.m_measuresBox);
        }
    state.counters["rss_growth_mb"] = RssMb() - before;
    CScoreTask::TrimLastStep (*main);
    const int steps = main->GetUndoCount() - stepsBefore;
    const size_t bytes = UndoBytesFrom (*main, stepsBefore);
    state.counters["score_pages"] = (double) pages;
    state.counters["undo_steps"] = (double) steps;
    state.counters["undoBytes"] = (double) bytes;
    state.counters["undoBytesPerStep"] = steps > 0 ? (double) bytes / steps : 0.0;
}
BENCHMARK (BM_HundredMeasuresPerSystemEdits)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ToleranceForXErrors();
    benchmark::Initialize (&argc, argv);
    TLayoutPanelRig rig;
    gRig = &rig;
    benchmark::RunSpecifiedBenchmarks();
    gRig = nullptr;
    benchmark::Shutdown();
    return 0;
}
