/*
 * Exchanges the saved records first, then calls the parts table hook if one is set.
 */
#include "tasks/CDeletePartTask.h"
#include "score/PartsPanelLink.h"

void CDeletePartTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (gResizePartsTable != nullptr)
        gResizePartsTable (true);
}
