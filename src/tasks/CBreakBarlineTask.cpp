/*
 * Clears the connected flag on the cursor's track in each system that has that staff, after
 * SaveAll has taken the undo copy.
 */
#include "tasks/CBreakBarlineTask.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"

void CBreakBarlineTask::Execute()
{
    SaveAll();
    const int track = m_pScore->GetCursor().m_track;
    for (int l = 0; l < m_pScore->GetLineCount(); ++l)
        if (CLine* line = m_pScore->GetLine (l))
            if (CStaff* st = line->GetStaff (track))
                st->m_flags = (uint16_t) (st->m_flags & ~CStaff::kConnected);
    SetUpdateAll (true);
}
