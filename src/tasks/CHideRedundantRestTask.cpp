#include "tasks/CHideRedundantRestTask.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

void CHideRedundantRestTask::CruiseTrkBar()
{
    m_pScore->SetCurrentRecords (m_curTrack, m_pTrkBar->m_number);
    m_pTrkBar->HideRedundantRests (CursorStaffRow());
    AddTrkBarRect (m_pTrkBar);
}
