#include "tasks/CTrackEditTask.h"
#include "score/CScore.h"

bool CTrackEditTask::SaveTrackArrays()
{
    if (m_pScore == nullptr || ! m_tracksSaved.Save (*m_pScore))
        return Fail();
    // undo re-numbers and recomputes the whole score
    m_bSaveAll = true;
    return true;
}

bool CTrackEditTask::SaveTrkBar (int track, int bar)
{
    return m_tracksSaved.IsSaved() || CCruise::SaveTrkBar (track, bar);
}

void CTrackEditTask::UndoRedo()
{
    // the arrays first: the base exchange re-numbers and recomputes the score on them
    if (m_pScore != nullptr && m_bSavedOK)
        m_tracksSaved.Exchange (*m_pScore);
    CCruise::UndoRedo();
}

void CTrackEditTask::DiscardSaves()
{
    CCruise::DiscardSaves();
    m_tracksSaved.Reset();
}
