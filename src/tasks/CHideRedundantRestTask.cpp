/*
 * Tidies the rests of one track bar per call and marks the task altered just when something
 * changed.
 */
#include "tasks/CHideRedundantRestTask.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "commands/CurrentRecords.h"

void CHideRedundantRestTask::CruiseTrkBar()
{
    m_pScore->SetFontType (m_pScore->m_fontType, gArtist);
    if (m_pTrkBar->HideRedundantRests (CursorStaffRow()))
        m_bAltered = true;
    AddTrkBarRect (m_pTrkBar);
}
