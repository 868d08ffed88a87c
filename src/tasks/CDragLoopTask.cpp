/*
 * Swaps the transport's loop range with the kept one on each undo or redo, so the same call serves
 * both directions.
 */
#include "tasks/CDragLoopTask.h"
#include "views/CTransport.h"

bool CDragLoopTask::SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    CDragTask::SaveRange (firstTrack, firstBar, lastTrack, lastBar);
    CTransport::GetLoopRange (&m_loopRange);
    m_bUpdateAll = true;
    return true;
}

void CDragLoopTask::UndoRedo()
{
    TTimeRange shown;
    // The current range is read before it is overwritten.
    CTransport::GetLoopRange (&shown);
    CTransport::SetLoopRange (&m_loopRange);
    m_loopRange = shown;
    m_bUpdateAll = true;
    CDragTask::UndoRedo();
}
