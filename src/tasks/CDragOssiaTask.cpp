/*
 * Each vertical step changes the stored distance of one ossia row and lays the system out again;
 * the press saves the lines first.
 */
#include "tasks/CDragOssiaTask.h"
#include <algorithm>
#include "score/CLine.h"
#include "score/CStaff.h"

void CDragOssiaTask::StartDrag (TDragInfo* info)
{
    info->staffIndex = m_row;
    if (CStaff* st = m_pStaff)
    {
        const CPage* page = GetStaffPage();
        info->aux1 = info->start.x < st->GetLeft (page) + st->GetScreenWidth (page) / 2 ? 1 : 0;
        info->aux2 = st->GetTopLineY (page, 0);
    }
    SaveLines();
}

void CDragOssiaTask::Drag (TDragInfo* info)
{
    CStaff* st = m_pStaff;
    if (st == nullptr || info->hLock)
        return;
    info->moved = true;
    info->staffIndex = m_row;
    const int row = m_row;
    if (row < 3 || row > 6)
        return;
    // Positive dy widens rows 5 and 6 but narrows 3 and 4: from 300, a dy of 40 gives 340 or 260.
    const int d = row >= 5 ? st->m_distance[row] + info->dy : st->m_distance[row] - info->dy;
    st->m_distance[row] = std::max (d, 100);
    if (m_pLine != nullptr)
        m_pLine->LayoutStaves();
    m_bUpdateAll = true;
    Update();
}
