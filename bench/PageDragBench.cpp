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
#include "views/CPagePane.h"
#include "views/PageViewGlobals.h"

// Layout drags on the page: one 4-pixel step of a staff drag on a 30-staff page with the page
// laid out and drawn again, and the page grid of a blank page painted at 800 %.
namespace
{
std::unique_ptr<CScore> MakeScore (int tracks)
{
    gDefaultMusicFont = gMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    gLabelFont = BenchFont ("Liberation Sans", 10);
    gEngraver.SetDefaults();
    auto s = MakeQuarterNotesScore (tracks, 4);
    gActiveScore = gMainScore = gScore = s.get();
    s->m_zoomPct = 100;
    return s;
}

// A staff drag of the first system's second staff, pressed on its middle line near its end.
std::unique_ptr<CDragStaffTask> PressStaff (CScore& s, TPoint& p)
{
    gArtist->SetGraphics (GetMeasureGraphics());
    CStaff* st = s.GetLine (0)->GetStaff (1);
    p = { st->GetRight() - 1, st->GetStaffY (0) };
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
    gActiveScore = gMainScore = gScore = nullptr;
}
BENCHMARK (BM_StaffDragStep)->Unit (benchmark::kMillisecond);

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
    gActiveScore = gMainScore = gScore = nullptr;
}
BENCHMARK (BM_BlankPageGridPaint)->Unit (benchmark::kMillisecond);

KESTRUNE_BENCH_GUI_MAIN()
