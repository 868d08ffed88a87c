#include "tasks/CRecalcLayoutTask.h"
#include "app/TError.h"
#include "score/CScore.h"

void CRecalcLayoutTask::Execute()
{
    if (! CanEditStructure())
    {
        SetUndoable (false);
        return;
    }
    if (! SaveAll())
        ThrowMemError();
    SetUpdateAll (true);
    m_pScore->FormatSystems (true, false, 0, nullptr);
}
