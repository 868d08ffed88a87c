/*
 * Moves a bracket or brace while the pointer drags it. StartDrag fixes which bracket and which end
 * was pressed; each Drag step then shifts it sideways, moves its top by one staff or sets its span
 * from the staff under the pointer. Changes of staff or span are written to all systems so that
 * they agree, while a sideways shift reaches only the systems SystemsReached counts. Name widths
 * are recalculated wherever a bracket changes.
 */
#include "tasks/CDragBracket.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include "app/Flags.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/TLayoutContext.h"

void CDragBracket::StartDrag (TDragInfo* info)
{
    // Everything is saved because a later step may change staves in every system.
    SaveAll();
    gFlags[kFlagDragging] = 1;
    // The level indexes m_brackets, so it is held to 0 to 3.
    m_level = std::clamp (m_hit.kind, 0, 3);
    m_staff = std::max (0, m_hit.part);
    CLine* line = m_pLine;
    CStaff* st = line != nullptr ? line->GetStaff (m_staff) : nullptr;
    if (st == nullptr)
        return;
    const TBracket& b = st->m_brackets[m_level];
    m_name = b.type == 1 ? "Drag Brace" : "Drag Bracket";
    CStaff* last = line->GetStaff (std::min (line->m_numStaves - 1, m_staff + (int) b.staffSpan));
    const CPage* page = line->GetPage();
    const int top = st->GetTopLineY (page, -1), bottom = last != nullptr ? last->GetBottomLineY (page, -1) : top;
    // The press is compared with the middle: for a bracket from 100 to 300, y 150 takes the top
    // end and y 200 the bottom.
    m_bTopEnd = info->start.y < (top + bottom) / 2;
}

int CDragBracket::SystemsReached() const
{
    CScore* s = m_pScore;
    CLine* line = m_pLine;
    if (s->IsScrollMode())
        return 1;
    if (gFlags[kFlagCommand] != 0)
        return s->GetLineCount() - line->m_number;
    CPage* page = line->GetPage();
    if (gFlags[kFlagOption] != 0 && page != nullptr)
        return page->m_topLine + page->m_numLines - line->m_number;
    return 1;
}

void CDragBracket::Drag (TDragInfo* info)
{
    CScore* s = m_pScore;
    CLine* line = m_pLine;
    CStaff* st = line != nullptr ? line->GetStaff (m_staff) : nullptr;
    if (st == nullptr)
        return;
    TBracket& b = st->m_brackets[m_level];
    const int lines = s->GetLineCount();
    const TLayoutContext lc = ProgramLayoutContext (s);
    auto everySystem = [&] (auto&& change) {
        for (int l = 0; l < lines; ++l)
            if (CLine* other = s->GetLine (l))
                change (*other);
    };
    if (info->hLock)
    {
        // Worked out once before the loop, so every system reached gets the same offset. With
        // width 8, offset -12 and dx 6, the result is -8, not -6.
        const int v = std::min (b.hOffset + info->dx, - (int) b.width);
        const int n = SystemsReached();
        for (int k = 0; k < n; ++k)
            if (CLine* other = s->GetLine (line->m_number + k))
                if (CStaff* o = other->GetStaff (m_staff))
                {
                    o->m_brackets[m_level].hOffset = (int16_t) v;
                    other->CalcNameWidth (lc);
                }
    }
    else if (m_bTopEnd)
    {
        const int under = m_info.at.m_track;
        if (info->pixelDY < 0)
        {
            const int above = m_staff - 1;
            // The top stays put at the first visible staff, while the pointer has not passed above
            // the bracket's staff, or when the staff above is already bracketed.
            if (m_staff == line->GetFirstVisibleStaff() || above < 0 || under >= m_staff || line->IsInBracket (above))
                return;
            everySystem ([&] (CLine& other) {
                CStaff* o = other.GetStaff (m_staff);
                CStaff* up = other.GetStaff (above);
                if (o == nullptr || up == nullptr)
                    return;
                TBracket moved = o->m_brackets[m_level];
                // A larger span keeps the bottom in place: staff 3 with span 2 becomes staff 2
                // with span 3, both ending at staff 5.
                moved.staffSpan = (uint8_t) (moved.staffSpan + 1);
                up->m_brackets[m_level] = moved;
                o->m_brackets[m_level].type = 7;
                o->m_brackets[m_level].staffSpan = 0;
                other.CalcNameWidth (lc);
            });
            // The start staff and the hit part move together, so the next step finds the bracket
            // in its new place.
            m_staff = above;
            --m_hit.part;
        }
        else
        {
            const int below = m_staff + 1;
            // A span below 2 is refused, as the step down takes one off and must leave at least 1.
            if (info->dy <= (int) st->GetSpaceSize (s, 0) || m_staff == line->GetLastVisibleStaff() || b.staffSpan < 2
                || under <= m_staff)
                return;
            everySystem ([&] (CLine& other) {
                CStaff* o = other.GetStaff (m_staff);
                CStaff* down = other.GetStaff (below);
                if (o == nullptr || down == nullptr)
                    return;
                TBracket moved = o->m_brackets[m_level];
                moved.staffSpan = (uint8_t) (moved.staffSpan - 1);
                down->m_brackets[m_level] = moved;
                o->m_brackets[m_level].type = 0;
                o->m_brackets[m_level].staffSpan = 0;
                other.CalcNameWidth (lc);
            });
            m_staff = below;
            ++m_hit.part;
        }
    }
    else
    {
        // A pointer on staff 4 with the start at 2 gives span 2; above the start the span stops at
        // 0.
        const int span = std::max (m_info.at.m_track - m_staff, 0);
        everySystem ([&] (CLine& other) {
            if (CStaff* o = other.GetStaff (m_staff))
            {
                o->m_brackets[m_level].staffSpan = (uint8_t) span;
                other.CalcNameWidth (lc);
            }
        });
    }
    // The refused steps return before this, so they don't mark the drag as moved.
    info->moved = true;
    m_bUpdateAll = true;
    Update();
}

void CDragBracket::EndDrag (TDragInfo* info)
{
    // StartDrag set this flag, so it is cleared even when nothing moved; such a drag leaves no
    // undo step.
    gFlags[kFlagDragging] = 0;
    if (! info->moved)
        m_bUndoable = false;
}
