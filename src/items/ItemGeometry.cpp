/*
 * Finds the measure under a view x and reports whether a drop placed an item.
 */
#include "items/ItemGeometry.h"
#include "score/CBarItem.h"
#include "score/TDragInfo.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"

CBar* BarUnderX (const CBar& bar, int x)
{
    const CLine* line = bar.GetLine();
    if (line == nullptr || bar.m_pScore == nullptr)
        return nullptr;
    for (int i = 0; i < line->GetNumBars (true); ++i)
    {
        // The right edge is excluded, so neighbours sharing an edge never both match.
        CBar* b = bar.m_pScore->GetBar (line->m_firstBar + i);
        if (b != nullptr && x >= b->GetLeft() && x < b->GetRight())
            return b;
    }
    return nullptr;
}

bool DropDragged (CBarItem& item, TDragInfo& drag)
{
    // Cleared first, so an earlier drop cannot count.
    drag.dropped = nullptr;
    item.CBarItem::EndDrag (drag);
    return drag.dropped != nullptr;
}
