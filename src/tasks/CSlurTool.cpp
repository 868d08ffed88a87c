#include "tasks/CSlurTool.h"

CSlurTool::CSlurTool (CScore* score, int command)
{
    Begin (score, "Insert Slur", nullptr);
    m_toolId = command;
    m_nextCmd = command;
}
