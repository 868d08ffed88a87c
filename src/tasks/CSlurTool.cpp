/*
 * Starts a band selection that carries its slur command for later.
 */
#include "tasks/CSlurTool.h"

CSlurTool::CSlurTool (CScore* score, int command, const THitInfo& pressHit)
{
    SetPressHit (pressHit);
    Begin (score, "Insert Slur", nullptr);
    m_toolId = command;
    m_nextCmd = command;
}
