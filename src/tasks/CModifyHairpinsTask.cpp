/*
 * Walks the selected items and hands each hairpin to its track bar, which sets the levels; other
 * items are left unchanged and unmarked.
 */
#include "tasks/CModifyHairpinsTask.h"
#include "items/CHairpin.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

void CModifyHairpinsTask::Execute()
{
    m_bUpdateLinear = true;
    Cruise();
}

void CModifyHairpinsTask::DoItem()
{
    if (m_pCurItem == nullptr || m_pCurItem->GetStatus() != HAIRPIN_OBJ || m_pTrkBar == nullptr)
        return;
    m_pTrkBar->MatchHairpinValues (static_cast<CHairpin*> (m_pCurItem));
    AddItemRect (m_pCurItem, m_pTrkBar);
    SetChanged (true);
}
