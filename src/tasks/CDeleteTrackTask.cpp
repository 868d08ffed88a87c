#include "tasks/CDeleteTrackTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/TError.h"
#include "score/CScore.h"
#include "views/CMainView.h"

void CDeleteTrackTask::Execute()
{
    const int t = m_curTrack;
    SetLayoutChanged (true);
    // the whole arrays: the track's bars go with it and every later track moves up
    if (! SavePages() || ! SaveLines() || ! SaveTracks())
        ThrowMemError();
    SaveGroupNames();
    m_bSavedOK = true;
    m_pScore->DeleteTrack (t);
    // the systems, now one staff shorter, flow into the pages again from the first page
    m_pScore->ClearPageLineCounts();
    m_pScore->FormatPages (ProgramLayoutContext (m_pScore), true, false, nullptr);
    m_bUpdateLinear = true;
    if (t > 0)
        m_pScore->SetCurrent (t - 1, 0, m_curBar, -1);
    if (! m_pScore->IsEmpty() && gMainView != nullptr)
        gMainView->RebuildMixer();
}

void CDeleteTrackTask::UndoRedo()
{
    CTrackEditTask::UndoRedo();
    if (m_pScore == nullptr)
        return;
    m_pScore->Recalc (ProgramLayoutContext (m_pScore));
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
}
