/*
 * Runs the base class's track set change only after a dry comparison with the tracks' hidden flags
 * finds something to change.
 */
#include "tasks/CApplyTrackSetTask.h"
#include "score/CScore.h"
#include "score/CTrack.h"

bool CApplyTrackSetTask::DoDialog() { return CanEditStructure() && m_pScore->GetMainScore() == nullptr; }

void CApplyTrackSetTask::Execute()
{
    const TTrackSet* set = nullptr;
    bool changes = ! FindSet (set);
    CScore& s = *m_pScore;
    for (int t = 0; t < s.GetNumTracks() && ! changes; ++t)
    {
        const CTrack& track = *s.GetTrack (t);
        // Equal values mean a mismatch: shown by the set but hidden now, or the reverse.
        changes = Shows (set, track) == ((track.m_flags & CTrack::kHiddenInScore) != 0);
    }
    if (! changes)
    {
        SetUndoable (false);
        return;
    }
    CTrackSetTask::Execute();
}
