/*
 * Tracks a rubber band from press to pointer and turns it into a selection on release. Drag
 * recomputes the band from the press point and repaints the old and new outlines; EndDrag hands
 * the area to the score's selection and may add whole staves. ForEachPageStaff supplies the staves
 * for that test, and a derived task can walk them the same way.
 */
#include "tasks/CDragSelect.h"
#include <algorithm>
#include <cstdlib>
#include "commands/CDocManager.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CSelect.h"
#include "views/PageViewGlobals.h"

void CDragSelect::ForEachPageStaff (const std::function<void (CLine*, int, CStaff*)>& fn) const
{
    CPage* page = m_pScore->GetPage (m_curPage);
    // Scroll mode walks the single m_scrollLine and does not read page, which may be null; in page
    // mode a null page gives no systems.
    const int numLines = m_pScore->IsScrollMode() ? 1 : (page != nullptr ? page->m_numLines : 0);
    for (int l = 0; l < numLines; ++l)
    {
        CLine* line = m_pScore->IsScrollMode() ? &m_pScore->m_scrollLine : m_pScore->GetLine (page->m_topLine + l);
        if (line == nullptr)
            break;
        for (int i = 0; i < line->m_numStaves; ++i)
        {
            CStaff* st = line->GetStaff (i);
            CTrack* tr = m_pScore->GetTrack (i);
            if (st != nullptr && line->IsStaffVisible (i) && (tr == nullptr || ! tr->IsHiddenInScore()))
                fn (line, i, st);
        }
    }
}

TRepaintRec CDragSelect::BandOutline (const TRect& r) const
{
    // One pixel round the band for its outline.
    return { m_curPage, r.x - 1, r.y - 1, r.w + 2, r.h + 2 };
}

void CDragSelect::StartDrag (TDragInfo* info)
{
    m_band = { info->start.x, info->start.y, 0, 0 };
}

void CDragSelect::Drag (TDragInfo* info)
{
    // Kept before m_band changes, since the old outline has to be repainted too.
    const TRect old = GetBand();
    // Works for a drag in any direction: press (200, 100) and pointer (150, 180) give x 150, y
    // 100, w 50, h 80.
    m_band = { std::min (info->start.x, info->point.x), std::min (info->start.y, info->point.y),
                  std::abs (info->point.x - info->start.x), std::abs (info->point.y - info->start.y) };
    // at once: a band step changes no record, so the task's update would never show it
    const TRepaintRec rects[2] = { BandOutline (old), BandOutline (GetBand()) };
    gDocManager.RepaintRects (rects, 2);
}

void CDragSelect::EndDrag (TDragInfo* info)
{
    m_bUndoable = false;
    CSelect* sel = m_pScore->GetSelection();
    if (sel == nullptr)
        return;
    const TRect band = GetBand();
    sel->SelectArea (ProgramMeasuring (gArtist), info->start, band, gClickCount);
    if (m_toolId == 0 && band.w > 0 && band.h > 0)
    {
        ForEachPageStaff ([&] (CLine* line, int i, CStaff* st) {
            const CPage* page = line->GetPage();
            const int space = st->UnitsToScreen (m_pScore, 100, 0);
            const int left = st->GetLeft (page) - space, right = st->GetRight (page) + space;
            for (int k = 0; k < st->GetNumStaves(); ++k)
            {
                const int top = st->GetTopLineY (page, k), bottom = st->GetBottomLineY (page, k);
                // The staff must lie wholly inside, with a margin of 100 units at both ends: ends
                // at 50 and 550 with a space of 5 need a band from 45 to 555.
                if (left >= band.x && right <= band.x + band.w && top >= band.y && bottom <= band.y + band.h)
                    sel->SelectTracks (i, k, i, k, true);
            }
        });
        sel->CountSelection();
    }
    gDocManager.Repaint (false);
}
