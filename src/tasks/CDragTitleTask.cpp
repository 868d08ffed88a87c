/*
 * Drags a title text chosen by an index from 0 to 3, with a bubble that is placed again after each
 * move that changed the position. The record is read afresh whenever the bubble needs its place.
 */
#include "tasks/CDragTitleTask.h"
#include <algorithm>
#include <cstring>
#include "score/TPartInfo.h"

bool CDragTitleTask::BeginItem (CScore* score, int index)
{
    if (score == nullptr || index < 0 || index >= 4)
        return false;
    if (! BeginRecord (score, "Drag Title Item", index, 5, PARTALTER_TITLE))
        return false;
    CreateBubble();
    ShowBubble (BubblePoint(), 2, true);
    return true;
}

bool CDragTitleTask::MoveLine (TTitleItem& r, const TDragInfo* info)
{
    const int line = m_hit.part;
    if (m_pScore->GetMainScore() == nullptr || line <= 0 || line >= TTitleItem::kNumLines)
        return false;
    // Only the vertical travel counts; a single line does not move sideways.
    r.lineValues[line] += info->dy;
    return true;
}

void CDragTitleTask::Moved (const TDragInfo* info)
{
    if (info->pixelDX != 0 || info->pixelDY != 0)
        ShowBubble (BubblePoint(), 2, true);
}

TPoint CDragTitleTask::BubblePoint() const
{
    TTitleItem r {};
    Read (r);
    // the union of the drawn lines; the record is packed, so each is copied out
    int left = 0, right = 0, bottom = 0;
    bool any = false;
    // Lines without width or height are skipped. Rectangles (10, 20, 100, 12) and (40, 40, 30, 12)
    // give left 10, right 110 and bottom 52, so the point is (60, 52); with nothing drawn it is
    // (0, 0).
    for (const auto& packed : r.lineRects)
    {
        int32_t q[4];
        std::memcpy (q, packed, sizeof q);
        if (q[2] <= 0 || q[3] <= 0)
            continue;
        left = any ? std::min (left, q[0]) : q[0];
        right = any ? std::max (right, q[0] + q[2]) : q[0] + q[2];
        bottom = any ? std::max (bottom, q[1] + q[3]) : q[1] + q[3];
        any = true;
    }
    return { (left + right) / 2, bottom };
}
