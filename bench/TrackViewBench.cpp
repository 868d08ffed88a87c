// The track view on large scores: the body's paint of the visible part at zoom 2 (64 tracks of
// 400 measures with notes in every one: only the visible rows and measures are walked), the
// ruler's repaint at each play-position step of the transport's 10-Hz follow, and "Reorder
// Tracks" on 128 tracks of 1,000 measures (its time and the bytes of its snapshot).
#include "BenchMain.h"
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CScoreTask.h"
#include "views/CTrackViewContainer.h"
#include "views/linear/LinearBars.h"
#include "commands/CurrentRecords.h"

namespace
{
// `tracks` x `bars` 4/4 measures with four quarter notes in each.
std::unique_ptr<CScore> MakeTrackScore (int tracks, int bars)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), tracks, bars, false);
    for (int t = 0; t < tracks; ++t)
        for (int b = 0; b < bars; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            for (int k = 0; k < 4; ++k)
            {
                // A quarter lasts 480 clocks and 256 slots, so the four notes stand at clocks 0,
                // 480, 960 and 1440 and slots 0, 256, 512 and 768.
                auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, k * 480));
                n->IBarItem (0, k * 480, k * 256);
                // Clears the record past its header, so that whatever is not set below reads as
                // zero. It has to come before the setters, whose values it would wipe, and it
                // starts after the header to keep what IBarItem wrote.
                std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
                n->SetNoteIndex (5);
                n->m_numParts = 1;
                CHead* h = n->GetHead (0);
                h->pitch = (uint8_t) (48 + (t + b + k) % 36);
                h->onVelocity = 90;
                h->clocks = 480;
            }
        }
    return s;
}

// Owns a score and a track view laid out on it. The globals only borrow the score: the
// destructor's body clears them first, then the view goes, and the score, declared before the
// view, goes last.
struct TTrackViewSetUp
{
    std::unique_ptr<CScore> score;
    CTrackViewContainer view;
    TTrackViewSetUp (int tracks, int bars, int zoom) : score (MakeTrackScore (tracks, bars))
    {
        gActiveScore = gMainScore = score.get();
        view.setBounds (0, 0, 1300, 800);
        view.m_viewPort.ApplyZoom (zoom);
        view.Layout (LayoutLinearBars ((float) zoom));
        view.m_trackList.UpdateCells (-1);
    }
    ~TTrackViewSetUp() { gActiveScore = gMainScore = nullptr; }
};

void BM_BodyPaintOf64TracksBy400MeasuresAtZoom2 (benchmark::State& state)
{
    TTrackViewSetUp s (64, 400, 2);
    auto& body = s.view.m_trackData;
    auto& port = s.view.m_viewPort;
    port.setViewPosition (body.getWidth() / 2, body.getHeight() / 2);
    // Read back from the port rather than computed, so the image and the clip match the area
    // really shown.
    const juce::Rectangle<int> visible = port.getViewArea();
    juce::Image image (juce::Image::RGB, visible.getWidth(), visible.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Moves the body's visible corner to the image's origin. The clip comes after it because
        // it is given in body coordinates.
        g.setOrigin (-visible.getPosition());
        g.reduceClipRegion (visible);
        body.paint (g);
    }
    state.counters["bodyWidth"] = body.getWidth();
    state.counters["rowsShown"] = visible.getHeight() / 44.0;
}
BENCHMARK (BM_BodyPaintOf64TracksBy400MeasuresAtZoom2)->Unit (benchmark::kMillisecond);

void BM_RulerRepaintAtEachPlayStep (benchmark::State& state)
{
    TTrackViewSetUp s (64, 400, 20);
    auto& ruler = s.view.m_ruler;
    juce::Image image (juce::Image::RGB, ruler.getWidth(), ruler.getHeight(), true);
    // a 10-Hz step at 120 bpm: 96 clocks
    int bar = 0, clock = 0;
    for (auto _ : state)
    {
        // A tenth of a second at two beats a second is 0.2 beats, and 0.2 x 480 = 96 clocks.
        // Twenty steps make 1920, a full measure, so the clock then returns to 0 in the next
        // measure, and after measure 399 the run starts over at measure 0.
        clock += 96;
        if (clock >= 1920)
            clock = 0, bar = (bar + 1) % 400;
        s.score->SetCurrentClock (bar, clock);
        s.view.m_trackData.SetPlayPosition (bar, clock);
        juce::Graphics g (image);
        ruler.paint (g);
    }
}
BENCHMARK (BM_RulerRepaintAtEachPlayStep)->Unit (benchmark::kMicrosecond);

void BM_ReorderTracksOf128By1000 (benchmark::State& state)
{
    auto score = MakeTrackScore (128, 1000);
    gActiveScore = gMainScore = score.get();
    size_t bytes = 0;
    for (auto _ : state)
    {
        auto* task = new CScoreTask();
        task->Begin (score.get(), "Reorder Tracks");
        task->SetUpdateAll (true);
        // Both saves come before MoveTrack, so the snapshot holds the tracks in their old order.
        task->SaveTracks();
        task->SaveAll();
        score->AddTask (task);
        // The move is not undone: each iteration starts from the order the last one left, on a
        // score of the same size.
        score->MoveTrack (ProgramLayoutContext (score.get()), 0, 64);
        state.PauseTiming();
        // Read before ClearUndo, since the task belongs to the undo list by then and must not be
        // used after the list is emptied.
        bytes = task->GetSavedBytes();
        score->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["snapshot_MB"] = (double) bytes / (1024.0 * 1024.0);
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_ReorderTracksOf128By1000)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
