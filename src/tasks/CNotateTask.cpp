#include "tasks/CNotateTask.h"
#include "app/TPreferences.h"
#include "items/CDurationUtil.h"
#include "items/CTranscriber.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

CNotateTask::CNotateTask() : m_resolution (gDurationUtil.GetClocks (gPrefs.m_quantizeIndex)) {}

void CNotateTask::CruiseTracks()
{
    m_bUpdateLinear = true;
    SetAutoDeselect (false);
    CCruise::CruiseTracks();
    gTranscriber.Init (m_pScore, m_resolution, false, true, false);
    for (int t = m_start.track; t <= m_end.track && t < m_pScore->GetNumTracks(); ++t)
    {
        for (int s = 0; s < 8; ++s)
            for (int v = 0; v < 8; ++v)
                if (m_notateStaves[s] != 0 && m_notateVoices[v] != 0)
                    gTranscriber.Notate (t, m_start.bar, m_end.bar, s, s, v);
        for (int b = m_start.bar; b <= m_end.bar; ++b)
            if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
                AddTrkBarRect (tb);
    }
}
