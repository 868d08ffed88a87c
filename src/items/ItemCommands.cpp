#include "items/ItemCommands.h"
#include "commands/CDocManager.h"

void RunItemCommand (int id)
{
    gDocManager.DoCommand (id, -1);
}
