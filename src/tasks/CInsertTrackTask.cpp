#include "tasks/CInsertTrackTask.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include "app/TError.h"
#include "score/CScore.h"
#include "views/CMainView.h"

void CInsertTrackTask::SetInsert (int track, bool after, int count)
{
    m_curTrack = track;
    m_param = after ? 1 : 0;
    m_count = std::max (0, count);
}

void CInsertTrackTask::SaveForInsert()
{
    m_bUpdateLinear = true;
    if (! SavePages() || ! SaveLines() || ! SaveTracks())
        ThrowMemError();
    SaveGroupNames();
    m_bSavedOK = true;
}

void CInsertTrackTask::Execute()
{
    SetUpdateAll (true);
    SetLayoutChanged (true);
    m_bUpdateLinear = true;
    SaveForInsert();
    m_bHadPartList = m_pScore->m_pMainScore != nullptr || m_pScore->m_pParts != nullptr;
    const bool wasEmpty = m_pScore->IsEmpty();
    const int before = wasEmpty ? 0 : m_pScore->GetNumTracks();
    const bool after = m_param != 0;
    m_inserted = 0;
    m_firstNew = -1;
    for (int i = 0; i < m_count; ++i)
    {
        // the first goes after the track when asked, each further one after the one before
        if (m_pScore->InsertTrack (ProgramLayoutContext (m_pScore), m_curTrack + i, after && i == 0, 0) < 0)
            break;
        ++m_inserted;
    }
    if (m_inserted == 0)
        return;
    // after the last track the new ones are appended: they start past it all the same
    m_firstNew = wasEmpty ? 0 : std::clamp (m_curTrack + (after ? 1 : 0), 0, before);
    m_pScore->FormatPages (ProgramLayoutContext (m_pScore), true, false, nullptr);
}

void CInsertTrackTask::UndoRedo()
{
    CTrackEditTask::UndoRedo();
    if (m_pScore == nullptr)
        return;
    // a list made for the new tracks leaves with them and comes back with them
    if (! m_bHadPartList && m_pScore->m_pMainScore == nullptr)
        m_pScore->SwapPartList (m_pOtherPartList);
    m_pScore->Recalc (ProgramLayoutContext (m_pScore));
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
}
