/*
 * Wraps the ordinary item drag for track labels: Begin refuses other items, StartDrag may clear
 * the label offsets of the whole score, and EndDrag recalculates the name offsets once the item
 * has finished its own drag.
 */
#include "tasks/CDragTrackNameTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"

bool CDragTrackNameTask::Begin (CScore* score, const juce::String& name, CScoreItem* item)
{
    // saving a track item saves the track list (CDragTask::SaveRange)
    if (item == nullptr || ! item->IsTrack() || ! CDragTask::Begin (score, name, item))
        return false;
    m_bUpdateAll = true;
    return true;
}

void CDragTrackNameTask::StartDrag (TDragInfo* info)
{
    CDragTask::StartDrag (info);
    if (gFlags[kFlagCommand] == 0)
        return;
    // Picks which of a track's two label positions is cleared; without a current line it is the
    // first system's.
    const bool first = m_pLine == nullptr || m_pLine->m_number == 0;
    for (int i = 0; i < m_pScore->GetNumTracks(); ++i)
        if (CTrack* t = m_pScore->GetTrack (i))
        {
            t->SetLabelHOffset (first, 0);
            t->SetLabelVOffset (first, 0);
        }
}

void CDragTrackNameTask::EndDrag (TDragInfo* info)
{
    CDragTask::EndDrag (info);
    m_pScore->RecalcNameOffsets (ProgramLayoutContext (m_pScore), false);
    Update();
}
