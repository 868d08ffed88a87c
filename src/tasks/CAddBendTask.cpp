/*
 * Prepares a bend prototype at the cursor and, once its ends are known, shapes it: kinds from 2 up
 * keep their span and get mid points, lower kinds are attached to a single note.
 */
#include "tasks/CAddBendTask.h"
#include <new>
#include "items/CBend.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/TInsertRecord.h"

int CAddBendTask::KindOf (int param)
{
    if (param == 23)
        return CBend::kSlide;
    return param >= 24 ? param - 2 : 0;
}

void CAddBendTask::InitItem()
{
    auto* bend = new (m_proto) CBend();
    const int kind = KindOf (m_param);
    gToolExtra = kind;
    const TInsertRecord rec = CursorRecord();
    // the prototype buffer has room for the mid points of every kind
    m_pProtoItem = bend->IBarItemAt (rec);
    m_pProtoItem->SetStaff (rec.staff);
}

void CAddBendTask::Finish()
{
    auto* bend = static_cast<CBend*> (Proto());
    const int kind = bend->m_type;
    if (kind >= 2)
    {
        // A bar counts as 1024 slots, so a bend from slot 100 to slot 200 of the next bar spans
        // 1124, and kind 3 puts its point at 562.
        const int span = bend->m_endSlot - bend->m_slot + 1024 * bend->m_endBar;
        const int points = bend->GetNumMidPoints();
        if ((kind == 3 || kind == 6) && points >= 1)
            bend->SetBendPointSlot (0, span / 2);
        if ((kind == 4 || kind == 5) && points >= 2)
        {
            // Kind 4 leaves point 0 as it was; kind 5 sets both, at 374 and 748 for a span of
            // 1124.
            if (kind == 5)
                bend->SetBendPointSlot (0, span / 3);
            bend->SetBendPointSlot (1, 2 * (span / 3));
        }
        return;
    }
    // a bend on one note
    bend->SetEndStaff (0);
    bend->m_endSlot = 0;
    bend->m_endBar = 0;
    bend->m_endSPos = 0;
    bend->m_startHOffset = 0;
    bend->m_endHOffset = 0;
    if (m_pLastNote != nullptr)
        bend->SetNoteStart (m_pLastNote, false, 0);
}
