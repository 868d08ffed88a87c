/*
 * Calls the handlers of the track info and articulation panels directly, inside a real main view,
 * and times the edits they make. One rig, built in main, holds the window content and the current
 * score. Each benchmark hands it a new score through Use, then checks that the panels exist before
 * touching them. Results that the timing cannot show, such as undo steps or changed tracks, go out
 * as counters after the loop.
 */
#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "commands/CurrentRecords.h"
#include "UndoCost.h"
#include "../tests/support/XErrorTolerance.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "items/TMark.h"
#include "panels/CArticulationPanel.h"
#include "panels/CInfoPanel.h"
#include "panels/CTrackInfoPanel.h"
#include "score/CTrack.h"
#include "views/CMainView.h"
#include "views/ContentComp.h"

// The track info panel on large scores: a Ctrl-click on "Bar lines" of the Show page over a
// 60-track x 600-measure score (one step for every track), "Show name" toggled on the current
// track (the step's saved bytes and the resident size), one drag event on the drum staff of a
// 2,000-measure drum track, and "Apply" of the Articulations page over a 2,000-measure track.
namespace
{
// Members are destroyed in reverse order, so the score goes first and the command manager last,
// after the content that watches it.
struct TInspectorRig
{
    juce::ApplicationCommandManager manager;
    ContentComp content { nullptr };
    std::unique_ptr<CScore> score;

    TInspectorRig()
    {
        if (gFontNames.isEmpty())
            LoadFontNames (gFontNames);
        SetupKeyMappings (manager, content);
        View().setSize (1280, 720);
    }
    // Detaches everything while the members still exist: the view and the globals let go of the
    // score, then the content stops watching the manager.
    ~TInspectorRig()
    {
        Use (nullptr);
        content.setApplicationCommandManagerToWatch (nullptr);
        gCommandManager = nullptr;
    }
    CMainView& View() { return *content.GetMainView(); }
    void Use (std::unique_ptr<CScore> s)
    {
        // The view and the globals move to the new score before the assignment below destroys the
        // old one, so neither is left pointing at freed memory. A null score detaches them and
        // skips the panel.
        View().SetScore (s.get());
        gActiveScore = gMainScore = s.get();
        score = std::move (s);
        if (gInfoPanel != nullptr && score != nullptr)
        {
            gInfoPanel->setSize (300, 660);
            gInfoPanel->Refresh();
        }
    }
};

TInspectorRig* gRig = nullptr;

// SkipWithError only marks the run as failed, so the caller has to return on false before it uses
// either panel pointer.
bool HasPanel (benchmark::State& state)
{
    if (gTrackInfoPanel != nullptr && gInfoPanel != nullptr)
        return true;
    state.SkipWithError ("no track info panel");
    return false;
}

void BM_BarLinesOnEveryTrack (benchmark::State& state)
{
    gRig->Use (MakeQuarterNotesScore (60, 600));
    if (! HasPanel (state))
        return;
    CScore* s = gRig->score.get();
    int steps = 0;
    bool on = false;
    for (auto _ : state)
    {
        const int before = s->GetUndoCount();
        gTrackInfoPanel->ShowFlagAllTracks (0, on, true);
        steps = s->GetUndoCount() - before;
        on = ! on;
    }
    int changed = 0;
    // The flag was flipped once more after the last pass, so the value last applied is its
    // opposite. After 5 passes it is true, and tracks whose option is false are counted.
    for (int t = 0; t < s->GetNumTracks(); ++t)
        changed += s->GetTrack (t)->GetStaffOption (0) == ! on ? 1 : 0;
    state.counters["undoSteps"] = steps;
    state.counters["tracksChanged"] = changed;
}
BENCHMARK (BM_BarLinesOnEveryTrack)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_ShowNameToggles (benchmark::State& state)
{
    gRig->Use (MakeQuarterNotesScore (60, 600));
    if (! HasPanel (state))
        return;
    CScore* s = gRig->score.get();
    CCheckBox& box = gTrackInfoPanel->m_showNameBox;
    const double rssBefore = RssMb();
    const int stepsBefore = s->GetUndoCount();
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
        {
            // The box is flipped silently and its handler called by hand, so each toggle reaches
            // the panel once.
            box.setToggleState (! box.getToggleState(), juce::dontSendNotification);
            gTrackInfoPanel->buttonClicked (&box);
        }
    const int steps = s->GetUndoCount() - stepsBefore;
    state.counters["undoSteps"] = steps;
    state.counters["undoBytesPerStep"] = steps > 0 ? (double) UndoBytesFrom (*s, stepsBefore) / steps : 0.0;
    state.counters["rssMbGrowth"] = RssMb() - rssBefore;
}
// one run of 100 steps: each step keeps its snapshot on the undo list
BENCHMARK (BM_ShowNameToggles)->Unit (benchmark::kMillisecond)->Iterations (1);

void BM_DrumStaffDragEvent (benchmark::State& state)
{
    // The staff type and drum map are set before Use, so the panel's refresh already sees a drum
    // track.
    auto drums = MakeQuarterNotesScore (1, 2000);
    drums->GetTrack (0)->SetStaffType (3, 11, 11, true);
    drums->GetTrack (0)->LoadDefaultDrumMap();
    gRig->Use (std::move (drums));
    if (! HasPanel (state))
        return;
    gTrackInfoPanel->m_curDrumPart = 0;
    CDrumStaff& staff = gTrackInfoPanel->m_drumStaff;
    const auto now = juce::Time::getCurrentTime();
    // Builds a left-button event in the staff's own coordinates. The press position equals the
    // event's point, so the offset from the drag start reads as zero.
    const auto event = [&] (int y) {
        const juce::Point<float> p (30.0f, (float) y);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier, 0,
                                 0, 0, 0, 0, &staff, &staff, now, p, now, 1, false);
    };
    // Pressed once, outside the loop, so the timed events all belong to one drag.
    staff.mouseDown (event (50));
    int y = 50;
    for (auto _ : state)
    {
        y = y == 50 ? 38 : 50; // one staff position up or down: the entry's notes move
        staff.mouseDrag (event (y));
    }
}
BENCHMARK (BM_DrumStaffDragEvent)->Unit (benchmark::kMillisecond);

void BM_ApplyOnALongTrack (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (1, 2000);
    // a staccato on every note
    TMark mark {};
    mark.Init (ArticulationToMarkType (9), 0, s->MusicFont());
    for (int b = 0; b < s->GetNumBars(); ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        // The walk goes on from the item AddMark returns, not from the pointer it was given.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            it = static_cast<CRawHead*> (it)->AddMark (*tb, &mark);
    }
    gRig->Use (std::move (s));
    if (! HasPanel (state))
        return;
    CArticulationPanel& page = gInfoPanel->GetArticulationPage();
    page.handleCommandMessage (9);
    int marks = 0;
    for (auto _ : state)
    {
        // Changed before each call, so no two passes in a row apply the same setting.
        ++gArticulationPlayback[9].velValue;
        marks = page.ApplyToMarks();
    }
    state.counters["marks"] = marks;
}
BENCHMARK (BM_ApplyOnALongTrack)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last: the rig's components need JUCE running until
    // they are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    ToleranceForXErrors();
    benchmark::Initialize (&argc, argv);
    {
        // The block ends the rig's life before the library shuts down, and the global pointer is
        // cleared just before that.
        TInspectorRig rig;
        gRig = &rig;
        benchmark::RunSpecifiedBenchmarks();
        gRig = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
