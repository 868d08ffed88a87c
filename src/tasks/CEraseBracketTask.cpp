/*
 * Saves the whole score, then removes the bracket at the hit's level from the current track and
 * requests a full redraw.
 */
#include "tasks/CEraseBracketTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/TError.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

void CEraseBracketTask::Execute()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return;
    if (! SaveAll())
        throw kErrOutOfMemory;
    m_pScore->RemoveBracket (ProgramLayoutContext (m_pScore), m_hit.part, m_curTrack);
    SetUpdateAll (true);
}
