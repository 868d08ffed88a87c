#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchFonts.h"
#include "BenchPages.h"
#include "BenchScores.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CImageArtist.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "tasks/CDragStaffTask.h"
#include "tasks/CTaskRunner.h"
#include "views/CPagePane.h"
#include "views/PageViewGlobals.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CTrkBar.h"
#include "commands/CurrentRecords.h"

// Layout drags on the page: one 4-pixel step of a staff drag on a 30-staff page with the page
// laid out and drawn again, a controller curve committed over a system of measures that hold
// 1,000 volume values each, and the page grid of a blank page painted at 800 %.
namespace
{
std::unique_ptr<CScore> MakeScore (int tracks, int bars = 4)
{
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    gLabelFont = BenchFont ("Liberation Sans", 10);
    auto s = MakeQuarterNotesScore (tracks, bars);
    gActiveScore = gMainScore = s.get();
    s->m_zoomPct = 100;
    return s;
}

// A staff drag of the first system's second staff, pressed on its middle line near its end.
std::unique_ptr<CDragStaffTask> PressStaff (CScore& s, TPoint& p)
{
    gArtist->SetGraphics (GetMeasureGraphics());
    CStaff* st = s.GetLine (0)->GetStaff (1);
    const CPage* page = s.GetLine (0)->GetPage();
    p = { st->GetRight (page) - 1, st->GetStaffY (page, 0) };
    TScoreCursor c = *s.ValidateCurrent();
    c.m_page = 0;
    s.FindStaffAt (p, &c);
    c.m_pItem = st;
    s.SetCursor (c);
    auto task = std::make_unique<CDragStaffTask>();
    task->Begin (&s, "Drag", st);
    task->MouseDown (p);
    return task;
}
} // namespace

static void BM_StaffDragStep (benchmark::State& state)
{
    auto s = MakeScore (30);
    // how far one 40-pixel drag at zoom 100 moves the staff, in page units
    int moved = 0;
    {
        TPoint p;
        auto task = PressStaff (*s, p);
        const int before = s->GetLine (0)->GetStaff (1)->m_vOffset;
        for (int i = 1; i <= 40; ++i)
            task->MouseDrag ({ p.x, p.y + i });
        task->MouseUp ({ p.x, p.y + 40 });
        moved = s->GetLine (0)->GetStaff (1)->m_vOffset - before;
        task->UndoRedo();
    }
    const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
    CImageArtist artist (w, h);
    TPoint p;
    auto task = PressStaff (*s, p);
    int y = p.y, dir = 4, steps = 0;
    for (auto _ : state)
    {
        // down and up again, 4 pixels a move
        y += dir;
        if (++steps % 10 == 0)
            dir = -dir;
        task->MouseDrag ({ p.x, y });
        DrawPageInto (artist, *s, 0);
    }
    task->MouseUp ({ p.x, y });
    state.counters["moved_units"] = moved;
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_StaffDragStep)->Unit (benchmark::kMillisecond);

// A mouse event of the pane at p with the left button held.
static juce::MouseEvent PaneEvent (CPagePane& pane, juce::Point<int> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &pane, &pane, now,
                             p.toFloat(), now, 1, false);
}

static int CountVolumeValues (CScore& s, int bars)
{
    int n = 0;
    for (int b = 0; b < bars; ++b)
    {
        CTrkBar* tb = s.GetTrkBar (0, b);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, CONTROLLER_OBJ);)
            n += ! it->IsDeleted() && it->IsControllerNum (7) ? 1 : 0;
    }
    return n;
}

// The pencil's volume curve drawn on the staff from the first measure of the system to its
// last, zigzagging between the staff's lines, committed at the release (timed: the values it
// replaces taken out and its own put in, one undo step). The system holds up to 8 measures
// (counter `measures`) of 1,000 volume values each.
static void BM_DataCurveCommit (benchmark::State& state)
{
    // as many of 8 measures as the first system holds
    auto s = MakeScore (1, 8);
    CLine* line = s->GetLine (0);
    const int kBars = std::min (8, line->GetNumBars (true));
    for (int b = 0; b < kBars; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        for (int i = 0; i < 1000; ++i)
        {
            const int clock = i * 1920 / 1000;
            auto* d = static_cast<CData*> (tb->CreateItem (CONTROLLER_OBJ, clock, true));
            d->IBarItem (0, clock, 0);
            d->SetData (7, i % 128);
        }
    }
    CPagePane pane;
    pane.SetPage (0, false);
    pane.setSize (s->GetScreenPageWidth(), s->GetScreenPageHeight());
    gArtist->SetGraphics (GetMeasureGraphics());
    CStaff* st = line->GetStaff (0);
    const CPage* page = line->GetPage();
    const int bottom = st->GetBottomLineY (page, 0), top = bottom - st->GetHeight (page, 0);
    const int x0 = s->GetBar (0)->GetLeft() + 2, x1 = s->GetBar (kBars - 1)->GetRight() - 2;
    const int before = CountVolumeValues (*s, kBars);
    const int32_t controller = gInsertController;
    gInsertController = 7;
    int after = 0, steps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        BeginDataCurve (pane, PaneEvent (pane, { x0, bottom }));
        for (int x = x0 + 4; x <= x1; x += 4)
            ExtendDataCurve (pane, PaneEvent (pane, { x, (x / 40) % 2 == 0 ? bottom : top }));
        const auto undo = s->GetUndoPos();
        state.ResumeTiming();
        CommitDataCurve (pane);
        state.PauseTiming();
        steps = (int) (s->GetUndoPos() - undo);
        after = CountVolumeValues (*s, kBars);
        CTaskRunner::Undo (*s);
        state.ResumeTiming();
    }
    gInsertController = controller;
    state.counters["measures"] = kBars;
    state.counters["values_before"] = before;
    state.counters["values_after"] = after;
    state.counters["undo_steps"] = steps;
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_DataCurveCommit)->Unit (benchmark::kMillisecond);

static void BM_BlankPageGridPaint (benchmark::State& state)
{
    // the page at 800 %, seen through a 1200 x 800 view in its middle
    auto s = MakeScore (1);
    s->m_zoomPct = 800;
    const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
    juce::Image image (juce::Image::ARGB, 1200, 800, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.setOrigin ({ -w / 3, -h / 3 });
        DrawPageGrid (g, w, h);
    }
    state.SetLabel (std::to_string (w) + " x " + std::to_string (h) + " px page");
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_BlankPageGridPaint)->Unit (benchmark::kMillisecond);

KESTRUNE_BENCH_GUI_MAIN()
