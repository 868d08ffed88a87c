#include "tasks/CHideRedundantRestTask.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "commands/CurrentRecords.h"

void CHideRedundantRestTask::CruiseTrkBar()
{
    MakeCurrentAt (*m_pScore, m_curTrack, m_pTrkBar->m_number, gArtist);
    if (m_pTrkBar->HideRedundantRests (CursorStaffRow()))
        m_bAltered = true;
    AddTrkBarRect (m_pTrkBar);
}
