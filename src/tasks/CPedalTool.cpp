#include "tasks/CPedalTool.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <new>
#include "items/CNote.h"
#include "items/CPedal.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"

bool CPedalTool::PlaceItem()
{
    const int kind = std::clamp (m_toolId - kCmdPedalBracket, 0, 2);
    const TInsertRecord rec = Record();
    auto* pedal = new (m_proto) CPedal();
    pedal->m_type = (uint8_t) kind;
    pedal->m_subType = (uint8_t) (kind == 2 ? std::clamp (m_markKind, 0, 2) : 0);
    pedal = pedal->IBarItemAt (rec); // no track bar: a change point grows the record in place
    const int row = m_cursor.m_staffRow;
    // below the lowest note of the staff
    int sPos = -10;
    const TRecordChain chain = ChainOf (*m_pTrkBar);
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteAll (it);)
        if (static_cast<CBarItem*> (it)->GetStaff() == row)
            sPos = std::min (sPos, static_cast<CNote*> (it)->GetAttachSPos (chain.staff, TrackTypeOf (chain), false, false, m_pTrkBar));
    if (kind == 2)
        sPos -= 2;
    pedal->SetStaff (row);
    pedal->SetStartStaff (row);
    pedal->SetEndStaff (row);
    pedal->m_startSPos = pedal->m_endSPos = (int16_t) sPos;
    pedal->m_startVOffset = 0;
    pedal->m_endVOffset = (int16_t) (kind == 0 ? -100 : 0);
    pedal->m_startHOffset = (int16_t) m_cursor.m_hOffset;
    pedal->m_endHOffset = 0;
    int end = pedal->m_slot + 700, endBar = 0;
    if (end >= 1024)
    {
        if (m_cursor.m_bar >= m_pScore->GetNumBars() - 1)
            end = 924; // the last measure: the line ends inside it
        else
        {
            end -= 1024;
            endBar = 1;
        }
    }
    pedal->SetEnd (endBar, end, 0);
    if (kind == 1 && pedal->GetNumMidPoints() > 0)
    {
        TBendPoint p = *pedal->GetBendPoint (0);
        p.slot = 350;
        pedal->SetBendPoint (0, p);
    }
    Insert (*pedal);
    DragPart (100);
    return true;
}

void CPedalTool::Drag (TDragInfo* info)
{
    CEditTool::Drag (info);
    // a drag ends the line under the pointer, in the measure and at the slot there (a click
    // alone keeps the length it was given)
    CScoreItem* item = GetItem();
    if (item == nullptr || item->GetStatus() != PEDAL_OBJ || m_pTrkBar == nullptr)
        return;
    auto* pedal = static_cast<CPedal*> (item);
    const TScoreCursor& at = GetInfo().at;
    const int bars = at.m_bar - m_pTrkBar->m_number;
    if (bars < 0 || (bars == 0 && at.m_slot <= pedal->m_slot))
        pedal->SetEnd (0, pedal->m_slot, 0);
    else
        pedal->SetEnd (bars, std::clamp<int> (at.m_slot, 0, 1023), 0);
    pedal->m_endHOffset = 0;
    Update();
}
