#include "items/ItemGeometry.h"
#include "score/CBarItem.h"
#include "score/TDragInfo.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

CBar* BarUnderX (const CBar& anyBarOfScore, int x)
{
    if (gLine == nullptr || anyBarOfScore.m_pScore == nullptr)
        return nullptr;
    for (int i = 0; i < gLine->GetNumBars (true); ++i)
    {
        CBar* b = anyBarOfScore.m_pScore->GetBar (gLine->m_firstBar + i);
        if (b != nullptr && x >= b->GetLeft() && x < b->GetRight())
            return b;
    }
    return nullptr;
}

bool DropDragged (CBarItem& item, TDragInfo& drag)
{
    drag.dropped = nullptr;
    item.CBarItem::EndDrag (drag);
    return drag.dropped != nullptr;
}
