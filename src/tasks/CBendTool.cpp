/*
 * Builds a bend, slide, vibrato or barre line at the click, fits its ends to the neighbouring
 * notes and then lets the drag pull it. PlaceItem makes the line in the m_proto storage, has
 * AttachToNotes set its ends and inserts it. For a slide, AttachToNotes runs again on the placed
 * copy and marks note heads instead of moving ends. m_bHorizontal is decided while a barre is
 * placed and read by each later MouseDrag.
 */
#include "tasks/CBendTool.h"
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>
#include "app/TError.h"
#include "app/ToolOptions.h"
#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "commands/CurrentRecords.h"

namespace
{
constexpr int kFirstBarreTool = 25, kVibrato = 7;

// Head indices of a note ordered from its stem side: the highest head first for a stem up.
std::vector<int> HeadsFromStem (const CRawNote& note)
{
    std::vector<int> order;
    for (int i = 0; i < note.GetNumParts(); ++i)
        order.push_back (i);
    const bool up = note.StemIsUp();
    // Heads at positions 2, 5 and 9 with indices 0, 1 and 2 come out as 2, 1, 0 for a stem up and
    // 0, 1, 2 for a stem down. Heads on the same position keep their index order.
    std::stable_sort (order.begin(), order.end(), [&note, up] (int a, int b) {
        const int pa = note.GetHead (a)->sPos, pb = note.GetHead (b)->sPos;
        return up ? pa > pb : pa < pb;
    });
    return order;
}
} // namespace

bool CBendTool::PlaceItem()
{
    const TInsertRecord rec = Record();
    const int row = m_cursor.m_staffRow;
    CBend* line = nullptr;
    if (gTool >= kFirstBarreTool)
    {
        auto* barre = new (m_proto) CBarre();
        barre->IBarItemAt (rec);
        // the plain barre stays on its line
        m_bHorizontal = gToolExtra == 0;
        if (m_bHorizontal)
            m_info.hLock = true;
        line = barre;
    }
    else
    {
        line = (new (m_proto) CBend())->IBarItemAt (rec);
        // The wave choice picks a type from 7 to 13; the clamp keeps a gGuitarWave outside 0 to 6
        // from reaching types beyond that.
        if (line->m_type == kVibrato)
            line->m_type = (uint8_t) (kVibrato + std::clamp ((int) gGuitarWave, 0, 6));
    }
    line->SetStaff (row);
    line->SetStartStaff (row);
    line->SetEndStaff (row);
    AttachToNotes (line, false);
    Insert (*line);
    if (line->IsSlide())
        AttachToNotes (static_cast<CBend*> (m_pPlaced), true);
    DragPart (100);
    return true;
}

void CBendTool::AttachToNotes (CBend* line, bool marks)
{
    const TItemSV sv { line->GetStaff(), line->GetVoice() };
    const int click = m_cursor.m_slot;
    int fromStem = 0;
    if (CBarItem* found = m_pTrkBar->FindPrevNote (sv, click, nullptr); found != nullptr && found->IsAnyNote())
    {
        auto* prev = static_cast<CRawNote*> (found);
        // Takes the head nearest the click in staff positions. The strict comparison lets the
        // lower index win a tie: with heads at 0 and 4 and a click at 2, the head at 0 is taken.
        int best = 0;
        for (int i = 1; i < prev->GetNumParts(); ++i)
            if (std::abs (prev->GetHead (i)->sPos - m_cursor.m_sPos) < std::abs (prev->GetHead (best)->sPos - m_cursor.m_sPos))
                best = i;
        const auto order = HeadsFromStem (*prev);
        // The rank from the stem side, not the head index, is carried over to the next note, so
        // chords with different stem directions are matched by the same rule.
        fromStem = (int) (std::find (order.begin(), order.end(), best) - order.begin());
        if (marks)
            prev->GetHead (best)->Set (CHead::kSlideOut, true);
        else
        {
            line->m_slot = (int16_t) prev->GetSlot();
            line->m_clock = prev->GetClock();
            line->m_startHOffset = 160;
            line->m_startSPos = prev->GetHead (best)->sPos;
        }
    }
    int endBar = m_cursor.m_bar;
    CBarItem* found = m_pTrkBar->FindNextNote (sv, click, &endBar);
    if (found != nullptr && found->IsAnyNote() && endBar - m_cursor.m_bar <= 1)
    {
        auto* next = static_cast<CRawNote*> (found);
        const auto order = HeadsFromStem (*next);
        // A next note with fewer heads gets its last one from the stem: rank 2 on a two-head chord
        // becomes min (2, 1) = 1. Without a note before the click the rank stays 0.
        const int head = order[(size_t) std::min (fromStem, (int) order.size() - 1)];
        if (marks)
        {
            CTrkBar* nextBar = m_pScore->GetTrkBar (m_cursor.m_track, endBar);
            if (nextBar != m_pTrkBar)
            {
                // the next measure's note changes too: saved first
                if (nextBar == nullptr || ! SaveTrkBar (nextBar))
                    ThrowMemError();
                AddTrkBarNumRect (m_cursor.m_track, endBar);
            }
            next->GetHead (head)->Set (CHead::kSlideIn, true);
        }
        else
        {
            // The end measure is stored relative to the click's measure: 0 for the same one, 1 for
            // the next.
            line->SetEnd (endBar - m_cursor.m_bar, next->GetSlot(), 0);
            line->m_endHOffset = -60;
            line->m_endSPos = next->GetHead (head)->sPos;
        }
    }
    // Only the placing pass does this; the marking pass would otherwise shift the slide by another
    // 25. Equal ends count as a higher start.
    if (! marks && line->IsSlide())
    {
        // raised at its higher end
        if (line->m_startSPos >= line->m_endSPos)
            line->m_startVOffset = (int16_t) (line->m_startVOffset - 25);
        else
            line->m_endVOffset = (int16_t) (line->m_endVOffset - 25);
    }
}

void CBendTool::MouseDrag (TPoint p)
{
    // The pointer's height is pinned to the press point before the base class sees it, so only
    // sideways movement is left.
    if (m_bHorizontal)
        p.y = m_info.start.y;
    CDragTask::MouseDrag (p);
}


