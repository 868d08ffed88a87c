/*
 * Lets the user edit the score's track sets in a dialog, then shows one set by hiding the tracks
 * outside it. DoDialog stores the choice as a command number in m_cmd, and Execute resolves that
 * number again through FindSet, so it needs no pointer from the dialog. Both keep the whole track
 * arrays before they change anything.
 */
#include "tasks/CTrackSetTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/TError.h"
#include "dialogs/COptimizeDlg.h"
#include "score/CScore.h"
#include "score/CTrack.h"

bool CTrackSetTask::DoDialog()
{
    if (! CanEditStructure() || m_pScore->GetMainScore() != nullptr)
        return false;
    // the whole arrays first: the track bars then need no copies of their own
    if (! SaveTracks() || ! SaveAll())
        return false;
    // The dialog gets the score itself, so a cancelled run may have changed its list already; this
    // copy puts it back.
    const std::vector<TTrackSet> before = m_pScore->m_trackSets;
    COptimizeDlg dlg;
    dlg.m_pMain = m_pScore;
    dlg.m_bTrackSets = true;
    dlg.m_pVisible = &m_visible;
    dlg.CreateControls();
    if (dlg.RunModal (TRANS ("Track Set")) <= 0)
    {
        m_pScore->m_trackSets = before;
        return false;
    }
    if (dlg.m_curSet < 0)
        return false; // the emptied list is kept; nothing to show
    m_cmd = kFirstSet + dlg.m_curSet;
    return true;
}

void CTrackSetTask::Execute()
{
    CScore& s = *m_pScore;
    if (! CanEditStructure() || s.GetMainScore() != nullptr)
    {
        SetUndoable (false);
        return;
    }
    const TTrackSet* set = nullptr;
    if (! FindSet (set))
    {
        SetUndoable (false);
        return;
    }
    SetUpdateAll (true);
    // the tracks' hidden flags live in the track records; with the whole arrays kept first the
    // track bars need no copies of their own
    if (! SaveTracks() || ! SaveAll())
        ThrowMemError();
    // Scroll mode is left while the systems are formatted, and entered again below if this
    // returned true.
    const bool scroll = s.SetScrollMode (ProgramLayoutContext (&s), false, false);
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        CTrack* track = s.GetTrack (t);
        const bool shown = Shows (set, *track);
        track->m_flags = (uint16_t) (shown ? track->m_flags & ~CTrack::kHiddenInScore : track->m_flags | CTrack::kHiddenInScore);
    }
    s.RecalcNameOffsets (ProgramLayoutContext (&s), false);
    s.FormatSystems (ProgramLayoutContext (&s), true, false, 0, nullptr);
    if (scroll)
        s.SetScrollMode (ProgramLayoutContext (&s), true, false);
    s.SetCurrent (0, 0, m_curBar, 0);
}

bool CTrackSetTask::FindSet (const TTrackSet*& set)
{
    set = nullptr;
    if (m_cmd == kAllTracks)
        return true;
    CScore& s = *m_pScore;
    const int index = m_cmd - kFirstSet;
    // An index outside the list gives null: with three sets, 3 and -1 both fail. The loop then
    // needs just one track of the set still in the score; if it finds none, the result is false
    // although set is not null.
    set = index >= 0 && index < (int) s.m_trackSets.size() ? &s.m_trackSets[(size_t) index] : nullptr;
    for (int t = 0; set != nullptr && t < s.GetNumTracks(); ++t)
        if (set->trackIds.contains (s.GetTrack (t)->m_uniqueId))
            return true;
    return false;
}

bool CTrackSetTask::Shows (const TTrackSet* set, const CTrack& track)
{
    return set == nullptr || set->trackIds.contains (track.m_uniqueId);
}
