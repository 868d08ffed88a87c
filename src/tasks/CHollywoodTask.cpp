/*
 * Applies one set of Hollywood line settings to the score, to the tracks' show flags and to the
 * cursor's measure. DoDialog loads and edits the inherited track block; Execute saves the tracks
 * and the measure, writes m_hollywood and m_drawMeters out, and recalculates last, once all three
 * agree.
 */
#include "tasks/CHollywoodTask.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include "app/TError.h"
#include "score/CScore.h"
#include "score/CTrack.h"

bool CHollywoodTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    TakeTrackBlock();
    return EditTrackBlock();
}

void CHollywoodTask::Execute()
{
    CScore* s = m_pScore;
    const int bar = s->ValidateCurrent()->m_bar;
    if (! SaveTracks() || ! SaveBar (bar))
        ThrowMemError();
    SetUpdateAll (true);
    SetScoreLines (m_hollywood);
    for (int t = 0; t < s->GetNumTracks(); ++t)
    {
        CTrack* track = s->GetTrack (t);
        // A track beyond the end of m_drawMeters counts as not shown.
        const bool draw = t < (int) m_drawMeters.size() && m_drawMeters[(size_t) t] != 0;
        track->m_staffFlags = (uint16_t) (draw ? (track->m_staffFlags | CTrack::kDrawMeters)
                                               : (track->m_staffFlags & ~CTrack::kDrawMeters));
    }
    if (CBar* b = s->GetBar (bar))
    {
        // the centre is the drawing's to find
        const int16_t centre = b->m_hollywood.centerHPos;
        b->m_hollywood = m_hollywood;
        b->m_hollywood.centerHPos = centre;
    }
    s->Recalc (ProgramLayoutContext (s));
}
