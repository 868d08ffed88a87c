#include "tasks/CHollywoodTask.h"
#include <algorithm>
#include "app/TError.h"
#include "dialogs/CTrackStateDlg.h"
#include "score/CScore.h"
#include "score/CTrack.h"

bool CHollywoodTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    TakeTrackBlock();
    TTrackState state;
    state.show = m_drawMeters;
    const int16_t values[5] = { m_hollywood.width, m_hollywood.xOffset, m_hollywood.yOffset, m_hollywood.topGapOffset,
                                m_hollywood.bottomGapOffset };
    std::copy (std::begin (values), std::end (values), std::begin (state.values));
    CTrackStateDlg dlg;
    if (! RunTrackStateDlg (dlg, state, true))
        return false;
    m_drawMeters = state.show;
    m_hollywood.width = state.values[0];
    m_hollywood.xOffset = state.values[1];
    m_hollywood.yOffset = state.values[2];
    m_hollywood.topGapOffset = state.values[3];
    m_hollywood.bottomGapOffset = state.values[4];
    return true;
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
    s->Recalc();
}
