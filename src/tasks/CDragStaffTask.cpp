/*
 * Turns each drag step into offsets stored on staves and systems, then lays out what they affect.
 * Drag notes the offsets, lets MoveStaffVertically or the sideways branch change the dragged
 * system, and passes the difference to ApplyToSystems, which updates the systems after it. A
 * vertical step can repage the score, which is why m_pLine and m_pStaff are looked up again there.
 * m_row, taken at the press, is put back into the drag info before each staff step.
 */
#include "tasks/CDragStaffTask.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"

namespace
{
bool IsVertical (const TDragInfo* info) { return ! info->hLock; }

// The first shown sub-staff of a staff.
int FirstShownRow (const CStaff* st)
{
    for (int i = 0; i < st->GetNumStaves(); ++i)
        if (st->m_staffHidden[i] == 0)
            return i;
    return 0;
}
} // namespace

int CDragStaffTask::EffectiveStaffOffset (const CStaff* st) const
{
    // A stored 0 reads as the default, so code here that writes a staff offset clamps it to at
    // least 1.
    return st->m_vOffset > 0 ? st->m_vOffset : (int) st->ScaleUnits ((float) m_pScore->m_engraver.staffSpace);
}

void CDragStaffTask::StartDrag (TDragInfo* info)
{
    m_row = info->staffIndex;
    if (CStaff* st = m_pStaff)
    {
        const CPage* page = GetStaffPage();
        // 1 for a press in the left half, which picks the edge to indent and the bubble's corner:
        // left 100 and width 400 put the boundary at 300.
        info->aux1 = info->start.x < st->GetLeft (page) + st->GetScreenWidth (page) / 2 ? 1 : 0;
        info->aux2 = st->GetTopLineY (page, 0);
    }
    SaveAll();
    m_bUpdatePage = true;
    CreateBubble();
}

bool CDragStaffTask::MoveStaffVertically (TDragInfo* info)
{
    CLine* line = m_pLine;
    CStaff* st = m_pStaff;
    CScore* s = m_pScore;
    const int row = info->staffIndex;
    const int dy = info->dy;
    CPage* page = line->GetPage();
    bool aboveShown = false;
    for (int i = 0; i < row && i < 8; ++i)
        aboveShown = aboveShown || st->m_staffHidden[i] == 0;
    // A lower row is moved by its distance to the row above, stored one index down and kept at 800
    // or more: 900 with dy -150 gives 800.
    if (row > 0 && row < 3 && aboveShown)
    {
        st->m_distance[row - 1] = std::max (st->m_distance[row - 1] + dy, 800);
        st->SetRepel (row, 0);
        line->LayoutStaves();
    }
    else if (st->m_number == line->GetFirstVisibleStaff() && row == FirstShownRow (st))
    {
        CLine* moved = line;
        // For a split line the offset to change is the previous line's; without one the step is
        // refused.
        if (line->m_split != 0)
        {
            moved = line->m_number > 0 ? s->GetLine (line->m_number - 1) : nullptr;
            if (moved == nullptr)
                return false;
        }
        const int old = moved->m_vOffset;
        const int v = old + dy;
        const int least = s->IsScrollMode() ? 400 : s->m_engraver.systemSpace - 400;
        if (v < least)
            return false;
        moved->m_vOffset = v;
        if (page != nullptr)
            page->LayoutLines (ProgramLayoutContext (page->m_pScore));
        if (gPrefs.m_bAutoCollisions != 0 && ! s->IsScrollMode() && moved->m_number > 0 && page != nullptr)
        {
            CLine* prev = s->GetLine (moved->m_number - 1);
            // Overlapping the system above on the same page undoes the step, yet true is still
            // returned: the caller then measures a system change of 0.
            if (prev != nullptr && prev->GetPage() == page && moved->GetTopY() < prev->GetBottomY())
            {
                moved->m_vOffset = old;
                page->LayoutLines (ProgramLayoutContext (page->m_pScore));
            }
        }
    }
    else
    {
        const int v = EffectiveStaffOffset (st) + dy;
        // A staff already under the minimum may still move away: with a minimum of 800 and 700
        // stored, dy 20 gives 720 while dy -20 is refused.
        if (v < (int) m_pScore->m_engraver.staffSpace - 400 && dy <= 0)
            return false;
        st->m_vOffset = std::max (1, v);
        line->LayoutStaves();
    }
    if (page != nullptr && ! s->IsScrollMode())
    {
        page->LayoutLines (ProgramLayoutContext (page->m_pScore));
        CLine* last = s->GetLine (page->m_topLine + page->m_numLines - 1);
        const bool over = last != nullptr && last->GetBottomExtent() > s->GetPrintableHeight (false);
        if (over || gPrefs.m_bAutoWrap != 0)
        {
            // the systems may be laid out anew: the task follows its staff
            const int number = st->m_number;
            s->FormatPages (ProgramLayoutContext (s), true, false, nullptr);
            m_pLine = s->GetLine (m_curLine);
            m_pStaff = m_pLine != nullptr ? m_pLine->GetStaff (number) : nullptr;
            if (m_pStaff == nullptr)
                return false;
        }
    }
    return true;
}

void CDragStaffTask::ApplyToSystems (TDragInfo* info, int staffChange, int systemChange)
{
    CScore* s = m_pScore;
    CLine* line = m_pLine;
    CPage* page = line->GetPage();
    m_curPage = line->m_pageNumber;
    const bool command = gFlags[kFlagCommand] != 0, option = gFlags[kFlagOption] != 0;
    const bool vertical = IsVertical (info);
    int n = 1;
    // The count includes the dragged system: number 3 on a page starting at 2 with 4 systems gives
    // 3, and Command in a score of 10 gives 7. A plain vertical drag also covers the rest of the
    // page, but just to lay it out again.
    if (s->IsScrollMode())
        n = 1;
    else if (command)
        n = s->GetLineCount() - line->m_number;
    else if ((option || vertical) && page != nullptr)
        n = page->m_topLine + page->m_numLines - line->m_number;
    const int staffNumber = m_pStaff->m_number;
    const int row = m_row;
    for (int k = 0; k < n; ++k)
    {
        CLine* l = s->GetLine (line->m_number + k);
        if (l == nullptr)
            break;
        if (! vertical)
        {
            if (info->aux1 != 0)
                l->m_hOffset = line->m_hOffset;
            else
                l->m_endHOffset = line->m_endHOffset;
            l->UpdateGeometry (ProgramLayoutContext (l->m_pScore));
            continue;
        }
        if (k == 0)
            continue;
        CStaff* st = l->GetStaff (staffNumber);
        if ((option || command) && st != nullptr)
        {
            // Row distances are copied outright; staff and system offsets take the change instead,
            // so their differences survive: 1500 and 1700 moved by 50 become 1550 and 1750.
            if (row > 0 && row < 3)
            {
                st->m_distance[row - 1] = m_pStaff->m_distance[row - 1];
                st->SetRepel (1, m_pStaff->m_repel[row - 1]);
            }
            else if (staffNumber == l->GetFirstVisibleStaff())
                l->m_vOffset += systemChange;
            else
                st->m_vOffset = std::max (1, EffectiveStaffOffset (st) + staffChange);
        }
        l->LayoutStaves();
        if (CPage* p = l->GetPage())
            p->LayoutLines (ProgramLayoutContext (p->m_pScore));
    }
    m_bUpdateAll = true;
}

void CDragStaffTask::Drag (TDragInfo* info)
{
    CStaff* st = m_pStaff;
    CLine* line = m_pLine;
    if (st == nullptr || line == nullptr)
        return;
    if (m_bLabel)
    {
        st->m_tuningHOffset += info->dx;
        st->m_tuningVOffset -= info->dy;
        m_bUpdateAll = true;
        Update();
        return;
    }
    const bool vertical = IsVertical (info);
    if (vertical && st->IsLocked())
        return;
    info->staffIndex = m_row;
    // Taken before the step, because limits and an undone collision can make the real change
    // differ from dy.
    const int staffBefore = EffectiveStaffOffset (st);
    CLine* sys = line->m_split != 0 && line->m_number > 0 ? m_pScore->GetLine (line->m_number - 1) : line;
    const int systemBefore = sys != nullptr ? sys->m_vOffset : 0;
    if (! vertical)
    {
        // The right inset grows as the pointer goes left: 30 with dx -10 gives 40. Neither inset
        // goes below 0.
        if (info->aux1 != 0)
            line->m_hOffset = std::max (line->m_hOffset + info->dx, 0);
        else
            line->m_endHOffset = std::max (line->m_endHOffset - info->dx, 0);
        line->UpdateGeometry (ProgramLayoutContext (line->m_pScore));
    }
    else if (! MoveStaffVertically (info))
        return;
    const int staffChange = m_row == 0 ? EffectiveStaffOffset (st) - staffBefore : info->dy;
    const int systemChange = sys != nullptr ? sys->m_vOffset - systemBefore : 0;
    ApplyToSystems (info, staffChange, systemChange);
    const TRect r = st->GetRect (GetStaffPage());
    ShowBubble (info->aux1 != 0 ? TPoint { r.x, r.y } : TPoint { r.x + r.w, r.y }, 1, info->aux1 != 0);
    Update();
}

void CDragStaffTask::EndDrag (TDragInfo* info)
{
    HideBubble();
    // Drag ignores vertical steps on a locked staff, so the release must not leave an undo entry.
    if (m_pStaff != nullptr && m_pStaff->IsLocked() && IsVertical (info))
    {
        info->moved = false;
        m_bUndoable = false;
        return;
    }
    // Done once at release, when the offsets are final, and just for a score that has a main
    // score.
    if (m_pScore->GetMainScore() != nullptr && m_pLine != nullptr && m_pTrack != nullptr)
        m_pLine->StoreOffsetsInPart (*m_pTrack);
}
