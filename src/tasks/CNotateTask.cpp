/*
 * Re-transcribes the selected bars, tracks, staves and voices at a resolution read from the
 * preferences when the task is constructed. The base cruise runs first, then the affected systems
 * are saved for undo, and only then does gTranscriber run.
 */
#include "tasks/CNotateTask.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CDurationUtil.h"
#include "items/CTranscriber.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

CNotateTask::CNotateTask() : m_resolution (gDurationUtil.GetClocks (gPrefs.m_quantizeIndex)) {}

void CNotateTask::CruiseTracks()
{
    m_bUpdateLinear = true;
    SetAutoDeselect (false);
    CCruise::CruiseTracks();
    // the transcription rebuilds the measures' beat charts and respaces their systems: undo
    // puts them back too
    int lastLine = -1;
    for (int b = m_start.bar; b <= m_end.bar; ++b)
    {
        const CBar* bar = m_pScore->GetBar (b);
        const CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
        // Neighbouring bars share a system, so it is saved once, and whole: with four-bar systems
        // from bar 0, selecting bars 2-5 saves bars 0-3 and 4-7.
        if (line == nullptr || line->m_number == lastLine)
            continue;
        lastLine = line->m_number;
        // Throwing here leaves before any Notate call.
        if (! SaveSystem (lastLine) || ! SaveBars (line->m_firstBar, line->m_firstBar + line->m_numBars - 1))
            throw kErrOutOfMemory;
    }
    gTranscriber.Init (ProgramLayoutContext (m_pScore), m_resolution, false, true, false);
    for (int t = m_start.track; t <= m_end.track && t < m_pScore->GetNumTracks(); ++t)
    {
        for (int s = 0; s < 8; ++s)
            for (int v = 0; v < 8; ++v)
                if (m_notateStaves[s] != 0 && m_notateVoices[v] != 0)
                    gTranscriber.Notate (t, m_start.bar, m_end.bar, s, s, v);
        // Rectangles are added after notating, for each track bar that exists.
        for (int b = m_start.bar; b <= m_end.bar; ++b)
            if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
                AddTrkBarRect (tb);
    }
}
