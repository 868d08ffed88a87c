// The graphic view's piano roll on long tracks: a mouse move over the last measure of a
// 1,000-measure track of 16 notes a measure (the hit test starts at the measure under the
// pointer), a paint of the lane's view at the end of a 2,000-measure track of four voices, and
// the ruler's "Drag Marker" moving a marker 5 seconds on a 500-measure score.
#include "BenchMain.h"
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CTaskRunner.h"
#include "views/CGraphicViewContainer.h"
#include "views/linear/CTrackDataHeader.h"
#include "views/linear/LinearBars.h"
#include "commands/CurrentRecords.h"

namespace
{
// One track of `bars` 4/4 measures, each with `perBar` notes in every one of `voices` voices.
std::unique_ptr<CScore> MakeLaneScore (int bars, int perBar, int voices)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 1, bars, false);
    const int length = 1920 / perBar;
    for (int b = 0; b < bars; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        for (int v = 0; v < voices; ++v)
            for (int k = 0; k < perBar; ++k)
            {
                auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, k * length));
                n->IBarItem (v, k * length, k * 1024 / perBar);
                std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
                n->SetNoteIndex (5);
                n->m_numParts = 1;
                CHead* h = n->GetHead (0);
                h->pitch = (uint8_t) (48 + 12 * v + k % 12);
                h->onVelocity = 90;
                h->clocks = (uint16_t) length;
            }
    }
    return s;
}

// The view over the score, the piano roll 1,000 pixels wide.
struct TLaneSetUp
{
    std::unique_ptr<CScore> score;
    CGraphicViewContainer view;
    TLaneSetUp (int bars, int perBar, int voices) : score (MakeLaneScore (bars, perBar, voices))
    {
        gActiveScore = gMainScore = score.get();
        view.setBounds (0, 0, 1300, 600);
        view.m_info.ShowPianoRoll (true);
        LayoutLinearBars ((float) GetLinearZoom());
    }
    ~TLaneSetUp() { gActiveScore = gMainScore = nullptr; }
    CGraphicLane& Lane() { return view.m_graphicData.m_pianoLane; }
};

void BM_MouseMoveOverTheLastMeasure (benchmark::State& state)
{
    TLaneSetUp s (1000, 16, 1);
    CBar* last = s.score->GetBar (999);
    const float x = last->m_linearX + last->m_linearWidth / 2.0f;
    auto& lane = s.Lane();
    const juce::Point<float> at (x, (float) ((127 - 55) * 14 + 7));
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent e (source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &lane, &lane, juce::Time::getCurrentTime(), at,
                              juce::Time::getCurrentTime(), 0, false);
    for (auto _ : state)
        lane.mouseMove (e);
    state.counters["laneWidth"] = (double) (last->m_linearX + last->m_linearWidth);
}
BENCHMARK (BM_MouseMoveOverTheLastMeasure)->Unit (benchmark::kMicrosecond);

void BM_PaintAtTheEndOfALongTrack (benchmark::State& state)
{
    TLaneSetUp s (2000, 16, 4);
    CBar* last = s.score->GetBar (1999);
    auto& lane = s.Lane();
    const int right = (int) (last->m_linearX + last->m_linearWidth);
    const juce::Rectangle<int> visible (right - 1000, 60 * 14, 1000, 400);
    juce::Image image (juce::Image::RGB, visible.getWidth(), visible.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.setOrigin (-visible.getPosition());
        g.reduceClipRegion (visible);
        lane.paint (g);
    }
}
BENCHMARK (BM_PaintAtTheEndOfALongTrack)->Unit (benchmark::kMillisecond);

// A marker at the start of measure 401 dropped 5 seconds earlier (at 100 beats a minute,
// clock 1760 of measure 398): the tempos before the drop are retimed until the marker's time
// falls there.
void BM_DragMarkerFiveSeconds (benchmark::State& state)
{
    auto score = MakeLaneScore (500, 4, 1);
    gActiveScore = gMainScore = score.get();
    CScore& s = *score;
    s.BuildTempoMap();
    const double marker = s.GetTimeAt (400, 0);
    const int dropBar = 397, dropClock = 1760;
    const double moved = marker - s.GetTimeAt (dropBar, dropClock);
    double error = 0.0;
    int steps = 0;
    for (auto _ : state)
    {
        const auto undo = s.GetUndoPos();
        CTrackDataHeader::DragMarker (marker, dropBar, dropClock);
        state.PauseTiming();
        steps = (int) (s.GetUndoPos() - undo);
        error = s.GetTimeAt (dropBar, dropClock) - marker;
        CTaskRunner::Undo (s);
        s.BuildTempoMap();
        state.ResumeTiming();
    }
    state.counters["moved_ms"] = moved;
    state.counters["error_ms"] = error;
    state.counters["undo_steps"] = steps;
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_DragMarkerFiveSeconds)->Unit (benchmark::kMillisecond);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
