/*
 * Mutes or unmutes the current item by command and marks it changed.
 */
#include "tasks/CMuteTask.h"
#include "app/CommandIds.h"
#include "score/CBarItem.h"

void CMuteTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    static_cast<CBarItem*> (m_pCurItem)->SetMute (m_cmd == kCmdDisablePlayback);
    SetChanged (true);
}
