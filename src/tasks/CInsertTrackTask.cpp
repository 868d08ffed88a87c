/*
 * Inserts empty tracks and lays the pages out again. SetInsert must come before Execute, which
 * takes the snapshot first and then changes the score; UndoRedo swaps the saved state and, where
 * needed, the part list.
 */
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
    // Read before InsertTracks, since a part list may come into being there and UndoRedo must know
    // it was not there before.
    m_bHadPartList = m_pScore->m_pMainScore != nullptr || m_pScore->m_pParts != nullptr;
    m_inserted = m_pScore->InsertTracks (ProgramLayoutContext (m_pScore), m_curTrack, m_param != 0, m_count, m_firstNew);
    if (m_inserted == 0)
        return;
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
    // Layout and mixer follow the exchanged tracks, so both are renewed last.
    m_pScore->Recalc (ProgramLayoutContext (m_pScore));
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
}
