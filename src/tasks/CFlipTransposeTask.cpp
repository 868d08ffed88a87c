/*
 * Switches the score between its two pitch forms. Execute saves first and then lets the score
 * convert itself, while UndoRedo only inverts the flags and leaves the notes to the base class.
 */
#include "tasks/CFlipTransposeTask.h"
#include "commands/ProgramLayoutContext.h"
#include "score/CScore.h"
#include "score/CTrack.h"

void CFlipTransposeTask::Execute()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return;
    SaveAll();
    // The save has to come before the toggle, or the copies would hold notes already converted.
    // Tracks that do not transpose are left out.
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
        if (const CTrack* track = m_pScore->GetTrack (t); track != nullptr && track->IsTransposing())
            SaveTrkBars (t, 0, t, m_pScore->GetNumBars() - 1);
    SetUpdateAll (true);
    m_pScore->ToggleTransposedScore (ProgramLayoutContext (m_pScore));
}

// Inverting the flags serves undo and redo alike, since a second call restores the first state.
void CFlipTransposeTask::UndoRedo()
{
    if (m_pScore != nullptr)
    {
        // the tracks' transposed flags follow the score's; the saved copies bring the notes back
        m_pScore->m_bTransposed = ! m_pScore->m_bTransposed;
        for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
            if (CTrack* track = m_pScore->GetTrack (t); track != nullptr && track->IsTransposing())
                track->m_flags = (uint16_t) (m_pScore->m_bTransposed ? (track->m_flags | CTrack::kTransposed)
                                                                     : (track->m_flags & ~CTrack::kTransposed));
    }
    CCruise::UndoRedo();
}
