// Dragging an expression: the whole text and line, or the line's end alone.
#include <algorithm>
#include "items/CExpression.h"
#include "items/ItemGeometry.h"
#include "items/TextItemDraw.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

const CExpression* gDraggedExpression = nullptr;
int gExprDragStart = 0;
int gExprDragEnd = 0;

namespace
{
void ClearDragState()
{
    gDraggedExpression = nullptr;
    gExprDragStart = gExprDragEnd = 0;
}
} // namespace

void CExpression::BeginDrag (TDragInfo& drag)
{
    ClearDragState();
    gDraggedExpression = this;
    drag.saved = GetLineType();
    if (GetLineType() == 0)
        SetLineType (3); // the line's reach shows while the item is dragged
}

void CExpression::DragBy (TDragInfo& drag)
{
    gDraggedExpression = this;
    if (drag.option)
        drag.hit.kind = -32767;
    if (drag.hit.kind <= 0)
    {
        gExprDragStart += drag.dx;
        gExprDragEnd += drag.dx;
        m_vOffset = (int16_t) std::clamp (m_vOffset + drag.dy, -32768, 32767);
    }
    else
        gExprDragEnd += drag.dx;
}

void CExpression::EndDrag (TDragInfo& drag)
{
    SetLineType (drag.saved);
    if (TextItemDraw::InLinkedPart (drag.score))
    {
        m_flags &= (uint8_t) ~kDeleted;
        if (gDraggedExpression == this)
        {
            m_hOffset = (int16_t) std::clamp (m_hOffset + gExprDragStart, -32768, 32767);
            m_endHOffset = (int16_t) std::clamp (m_endHOffset + gExprDragEnd, -32768, 32767);
        }
        UpdateLinkedItem (drag.place);
    }
    else
        DropDragged (*this, drag);
    ClearDragState();
}

CBarItem* CExpression::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    AddUpdateRect (drag.place);
    // The moves are in the drop points now.
    ClearDragState();
    const int fromTrack = a.m_pTrkBar != nullptr ? a.m_pTrkBar->m_track : a.m_track;
    CBarItem* result = CBarItem::DragTo (a, b, drag);
    // read by value: a reference may not bind to the track bar's packed member
    CScore* score = drag.score;
    if (a.m_pTrkBar != nullptr)
        score = a.m_pTrkBar->m_pScore;
    if (result != nullptr && a.m_track != fromTrack && result->IsExpression() && score != nullptr)
        if (const CTrack* track = score->GetTrack (a.m_track))
            static_cast<CExpression*> (result)->UpdateChannel (*track);
    return result;
}
