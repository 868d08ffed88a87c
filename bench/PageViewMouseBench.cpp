/*
 * Times how two pointer reactions perform on one generated score. MakeScore builds it and
 * publishes it through gActiveScore and gMainScore, while each benchmark keeps the owning pointer
 * locally and clears those globals before the score is destroyed. The hover run feeds a
 * precomputed list of points to the first pane, one per iteration. The drag run prepares a cursor
 * and a hit record, then drives one task from Begin and MouseDown through many MouseDrag calls to
 * a single MouseUp. Setup and release stay outside the timed loops.
 */
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchFonts.h"
#include "BenchPages.h"
#include "BenchScores.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "commands/ItemTables.h"
#include "commands/CurrentRecords.h"
#include "drawing/CImageArtist.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "score/TRecordChain.h"
#include "tasks/CDragNoteTask.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/PageViewGlobals.h"
#include "score/THitResult.h"

// The page view under the mouse on a page of 40 staves x 4 measures of quarter notes: the hover
// hit test of one pointer move, and one step of a note drag with the repaint of the page.
namespace
{
std::unique_ptr<CScore> MakeScore()
{
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    gLabelFont = BenchFont ("Liberation Sans", 10);
    auto s = MakeQuarterNotesScore (40, 4);
    gActiveScore = gMainScore = s.get();
    s->m_zoomPct = 100;
    return s;
}

// Points over the first system's staves, measure by measure, as a pointer moving about.
std::vector<juce::Point<int>> PointerPath (CScore& s)
{
    // Two points per staff and measure: the measure's centre at the staff's y, and a point 3
    // pixels in from its left edge and 9 above that y. A system of 40 staves and 4 measures gives
    // 320 points.
    std::vector<juce::Point<int>> path;
    CLine* line = s.GetLine (0);
    for (int i = 0; i < line->m_numStaves; ++i)
        for (int b = 0; b < line->m_numBars; ++b)
        {
            CBar* bar = s.GetBar (line->m_firstBar + b);
            const int y = line->GetStaff (i)->GetStaffY (line->GetPage(), 0);
            path.push_back ({ (bar->GetLeft() + bar->GetRight()) / 2, y });
            path.push_back ({ bar->GetLeft() + 3, y - 9 });
        }
    return path;
}
} // namespace

static void BM_UpdateHover (benchmark::State& state)
{
    auto s = MakeScore();
    // Declared after s, so the view is destroyed before the score it shows.
    CScoreView view;
    gScoreView = &view;
    view.SetScore (s.get());
    CPagePane* pane = view.GetPagePane (0);
    const auto path = PointerPath (*s);
    size_t i = 0;
    for (auto _ : state)
    {
        pane->UpdateHover (path[i]);
        // Wraps to the first point after the last, so any iteration count works. The path must not
        // be empty, since a modulo by zero is undefined.
        i = (i + 1) % path.size();
        benchmark::DoNotOptimize (pane->m_hoverKind);
    }
    state.SetLabel (std::to_string (s->GetLine (0)->m_numStaves) + " staves");
    gScoreView = nullptr;
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_UpdateHover)->Unit (benchmark::kMicrosecond);

static void BM_NoteDragStepWithRepaint (benchmark::State& state)
{
    auto s = MakeScore();
    const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
    CImageArtist artist (w, h);
    CTrkBar* tb = s->GetTrkBar (20, 1);
    CScoreItem* note = nullptr;
    // The search starts from null and its result is dereferenced unchecked below, so this measure
    // must hold a note.
    tb->GetNextNoteAll (note);
    gArtist->SetGraphics (GetMeasureGraphics());
    const TRect r = note->GetExtraRect (PlaceOf (ChainOf (*tb), gArtist), 0);
    const TPoint p { r.x + r.w / 2, r.y + r.h / 2 };
    TScoreCursor c = *s->ValidateCurrent();
    c.m_page = 0;
    s->FindStaffAt (p, &c);
    // Set after FindStaffAt, so nothing that call writes into the cursor can replace the note.
    c.m_pItem = note;
    s->SetCursor (c);
    THitInfo hit {};
    hit.item = note;
    hit.trkBar = tb;
    std::unique_ptr<CDragTask> task (NewItemDragTask (*note, hit));
    task->Begin (s.get(), "Drag", note);
    task->MouseDown (p);
    int y = p.y, dir = -1, steps = 0;
    for (auto _ : state)
    {
        // Up and down over two staff spaces, one pixel a move.
        y += dir;
        // The turn comes after the move is added: moves 1 to 16 take y from p.y to p.y - 16, moves
        // 17 to 32 bring it back, so y never leaves that range.
        if (++steps % 16 == 0)
            dir = -dir;
        task->MouseDrag ({ p.x, y });
        DrawPageInto (artist, *s, 0);
    }
    task->MouseUp ({ p.x, y });
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_NoteDragStepWithRepaint)->Unit (benchmark::kMillisecond);

KESTRUNE_BENCH_GUI_MAIN()
