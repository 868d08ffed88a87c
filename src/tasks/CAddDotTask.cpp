/*
 * Cycles the dots of the notes and rests in a walk, then repairs the timing of the bar once per
 * voice. DoItem changes only the items and remembers the clock of the first one it meets. EndVoice
 * refills gaps from that clock and then clears it, so that the next voice starts with none.
 */
#include "tasks/CAddDotTask.h"
#include "app/Flags.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "items/CNote.h"
#include "items/CRawHead.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

void CAddDotTask::Execute()
{
    SetAutoDeselect (false);
    m_fromClock = -1;
    CCruise::Execute();
}

void CAddDotTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    const int status = m_pCurItem->GetStatus();
    if (status != NOTE_OBJ && status != REST_OBJ)
        return;
    // Read before the dots change; later items of the same pass leave it alone.
    if (m_fromClock == -1)
        m_fromClock = m_pCurItem->GetClock();
    static_cast<CRawHead*> (m_pCurItem)->CycleDots();
    if (status == NOTE_OBJ)
    {
        auto* note = static_cast<CNote*> (m_pCurItem);
        note->RedoHeads();
        note->AlignTies (*m_pTrkBar, true);
    }
    SetChanged (true);
}

void CAddDotTask::EndVoice()
{
    // the re-timing and beaming leave the stems as the user set them
    gFlags[kFlagKeepStems] = 1;
    if (m_bChanged && m_pTrkBar != nullptr)
    {
        m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
        if (m_pBar != nullptr)
            m_pBar->CalcActualClocks();
        if (gPrefs.m_bAutoBeam != 0)
            m_pTrkBar->AutoBeam (ProgramLayoutContext (m_pTrkBar->m_pScore), m_sv, 0);
        if (! m_pTrkBar->FillGaps (ProgramLayoutContext (m_pTrkBar->m_pScore), m_sv, m_fromClock, false, true, 0x7fff))
        {
            // The throw skips the reset at the end of the method, so the flag is cleared here
            // first.
            gFlags[kFlagKeepStems] = 0;
            ThrowMemError();
        }
        // Filling gaps can change the bar's rests, so the actual clocks are worked out a second
        // time.
        if (m_pBar != nullptr)
            m_pBar->CalcActualClocks();
        m_pTrkBar->RedoAccidentals();
        m_pTrkBar->RedoSlots (-1, 0x7fff);
        AddTrkBarRect (m_pTrkBar);
        SetChanged (false);
    }
    m_fromClock = -1;
    gFlags[kFlagKeepStems] = 0;
}
