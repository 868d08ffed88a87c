/*
 * Breaks the score into systems again; everything is saved first, since FormatSystems changes it
 * in place, and a refused edit leaves no undo step.
 */
#include "tasks/CRecalcLayoutTask.h"
#include "commands/ProgramLayoutContext.h"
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
    m_pScore->FormatSystems (ProgramLayoutContext (m_pScore), true, false, 0, nullptr);
}
