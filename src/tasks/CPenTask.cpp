/*
 * Applies one pen command to the selected items; the id in m_cmd picks both the property and its
 * value. Execute clears m_bAny, cruises, and gives up the undo step when DoItem has left it false.
 */
#include "tasks/CPenTask.h"
#include "app/CommandIds.h"
#include "items/CGraphic.h"
#include "items/CPedal.h"
#include "items/CSlur.h"
#include "score/ScoreTypes.h"

int CPenTask::LineWidthOf (int id)
{
    const int k = id - kCmdPenWidthFirst;
    // The two formulas meet without a jump: k = 3 gives 12, k = 4 gives 16 and k = 5 gives 32.
    return k <= 3 ? 4 * k : 16 * k - 48;
}

void CPenTask::Execute()
{
    SetAutoDeselect (false);
    m_bAny = false;
    Cruise();
    if (! m_bAny)
        SetUndoable (false); // nothing the pen changes was selected
}

void CPenTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    const int status = m_pCurItem->GetStatus();
    const int id = m_cmd;
    if (status >= GRAPHIC_OBJ && status <= GRWEDGE_OBJ)
    {
        auto* g = static_cast<CGraphic*> (m_pCurItem);
        AddItemRect (g, m_pTrkBar);
        // The tests need the id ranges to ascend in the order style, width, opacity, arrows, since
        // each one checks just its upper end.
        if (id <= kCmdPenStyleLast)
            g->m_penStyle = (int16_t) (id - kCmdPenStyleFirst);
        else if (id <= kCmdPenWidthLast)
            g->SetLineWidth (LineWidthOf (id));
        else if (id <= kCmdPenOpaque)
            g->m_flags2 = (uint8_t) (id == kCmdPenOpaque ? (g->m_flags2 | CGraphic::kOpaque) : (g->m_flags2 & ~CGraphic::kOpaque));
        else
            g->m_flags2 = (uint8_t) ((g->m_flags2 & ~(CGraphic::kArrowStart | CGraphic::kArrowEnd)) | ((id - kCmdPenArrowsFirst) << 1));
    }
    else if (status == PEDAL_OBJ)
    {
        auto* p = static_cast<CPedal*> (m_pCurItem);
        if (id <= kCmdPenStyleLast)
            p->SetStyle (id == kCmdPenStyleDashed ? 1 : 0);
        else if (id <= kCmdPenWidthLast)
            p->SetLineWidth (LineWidthOf (id));
        else
            return;
    }
    else if (status == SLUR_OBJ)
    {
        // Slurs take a style and nothing else; returning here leaves m_bAny and the changed mark
        // untouched.
        if (id > kCmdPenStyleLast)
            return;
        static_cast<CSlur*> (m_pCurItem)->SetStyle (id - kCmdPenStyleFirst);
    }
    else
        return;
    m_bAny = true;
    SetChanged (true);
}
