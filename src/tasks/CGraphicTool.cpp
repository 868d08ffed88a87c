/*
 * Places a new graphic at the cursor and hands its end to the drag, so one press both inserts and
 * sizes it. PlaceItem builds the shape in the prototype buffer, inserts it and starts the drag;
 * EndDrag then picks the shape's anchoring from the Command key before the base class finishes.
 */
#include "tasks/CGraphicTool.h"
#include <algorithm>
#include <new>
#include "app/Flags.h"
#include "app/ToolOptions.h"
#include "items/CGraphic.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"
#include "views/PageViewGlobals.h"

bool CGraphicTool::PlaceItem()
{
    const int kind = std::clamp ((int) gTool, 0, 5);
    auto* g = new (m_proto) CGraphic();
    g->m_type = (uint8_t) kind;
    g->SetLength (CGraphic::LengthOfType (kind));
    g = static_cast<CGraphic*> (ConstructItem (GRAPHIC_OBJ, m_proto));
    g->IBarItem (m_cursor.m_voice, (int) m_cursor.m_clock, m_cursor.m_slot);
    g->SetStaff (m_cursor.m_staffRow);
    g->SetMute (true);
    g->m_penStyle = (int16_t) gPenStyle;
    g->m_penWidth = (int16_t) gPenWidth;
    g->Set (CGraphic::kArrowStart, (gPenArrows & 1) != 0);
    g->Set (CGraphic::kArrowEnd, (gPenArrows & 2) != 0);
    g->Set (CGraphic::kOpaque, kind == CGraphic::kLine || kind == CGraphic::kWedge || gPenOpaque != 0);
    g->m_startHOffset = (int16_t) m_cursor.m_hOffset;
    // Start and end share bar, slot, staff and height here, so the shape is flat until the drag
    // moves its end.
    g->m_startVOffset = g->m_endVOffset = (int16_t) m_cursor.m_vOffset;
    g->m_endHOffset = (int16_t) (kind == CGraphic::kLine ? 0 : 25);
    g->m_endBar = 0;
    g->m_endSlot = (int16_t) m_cursor.m_slot;
    g->m_endStaff = (int16_t) m_cursor.m_staffRow;
    if (kind == CGraphic::kCurve)
    {
        g->SetMidPoint (0, 256, -300);
        g->SetMidPoint (1, 768, -300);
    }
    else if (kind == CGraphic::kRoundRect)
        g->SetRadius (12);
    // Cleared before the drag, so that a key held at the press is not taken for the choice EndDrag
    // reads at the release.
    gFlags[kFlagCommand] = gFlags[kFlagOption] = 0;
    Insert (*g);
    DragPart (3);
    return true;
}

void CGraphicTool::EndDrag (TDragInfo* info)
{
    const bool keepSize = gFlags[kFlagCommand] != 0;
    if (m_pCurItem != nullptr && ! keepSize)
    {
        auto* g = static_cast<CGraphic*> (m_pCurItem);
        g->Set (CGraphic::kStretchable, true);
        g->Set (CGraphic::kUseEndStaff, true);
    }
    CEditTool::EndDrag (info);
}
