/*
 * Supplies the pedal line to the collecting walk of its base classes. InitItem sets up the
 * prototype, DoItem gathers notes and rests with their reach, and Finish sets the final height of
 * the line's ends.
 */
#include "tasks/CAddPedalTask.h"
#include <algorithm>
#include <new>
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CPedal.h"
#include "score/CScore.h"
#include "score/ScoreTypes.h"
#include "score/TInsertRecord.h"
#include "score/TRecordChain.h"

void CAddPedalTask::InitItem()
{
    auto* pedal = new (m_proto) CPedal();
    // The command value is the kind itself, held to 0 to 2: a 5 becomes 2.
    pedal->m_type = (uint8_t) std::clamp (m_cmd, 0, 2);
    const TInsertRecord rec = CursorRecord();
    // the prototype buffer has room for the change point
    m_pProtoItem = pedal->IBarItemAt (rec);
    m_pProtoItem->SetStaff (rec.staff);
}

void CAddPedalTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    const int status = m_pCurItem->GetStatus();
    if (status != NOTE_OBJ && status != REST_OBJ)
        return;
    auto* item = static_cast<CRawHead*> (m_pCurItem);
    if (item->GetVoice() != m_curVoice)
        return;
    TakeItem (item, m_pTrkBar);
    const TItemPlace place = PlaceOf (ChainOf (*m_pTrkBar), nullptr);
    if (status == NOTE_OBJ)
    {
        const CHead* head = static_cast<CNote*> (item)->GetHead (0);
        const int pos = head != nullptr ? head->sPos : item->GetSPos (place);
        // A note reaches two steps beyond head 0 each way, so a head at 4 gives 6 and 2; a rest
        // counts its bare position.
        m_maxAbove = std::max (m_maxAbove, pos + 2);
        m_minBelow = std::min (m_minBelow, pos - 2);
    }
    else
    {
        m_maxAbove = std::max (m_maxAbove, item->GetSPos (place));
        m_minBelow = std::min (m_minBelow, item->GetSPos (place));
    }
    item->DeSelect();
}

void CAddPedalTask::Finish()
{
    CTieType* p = Proto();
    p->m_startSPos = p->m_endSPos = CPedal::kToolSPos;
    p->m_startVOffset = 0;
    // Only kind 0 gets a vertical offset at its end.
    p->m_endVOffset = (int16_t) (static_cast<CBend*> (p)->m_type == 0 ? -100 : 0);
}
