/*
 * Finishes a beam drag by storing the new line, rebuilding the beam and bringing its tuplet
 * brackets along. StartDrag records the beam's ends and side, and MoveTuplets compares them with
 * the result after the release. It must therefore run after the rebuild and on the rebuilt beam.
 */
#include "tasks/CDragBeamTask.h"
#include <algorithm>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"

// Any other item leaves m_pBeam null, which makes EndDrag stop early.
void CDragBeamTask::StartDrag (TDragInfo*)
{
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    if (item == nullptr || ! item->IsBeam() || m_pTrkBar == nullptr)
        return;
    m_pBeam = static_cast<CBeam*> (item);
    AddItemRect (m_pBeam, m_pTrkBar);
    // the stems of the notes before the beam's bar may reach into it
    const int bar = m_pTrkBar->m_number;
    SaveTrkBars (m_pTrkBar->m_track, std::max (0, bar - 1), m_pTrkBar->m_track, bar + m_pBeam->GetEndBar());
    const TBeamSegment* s0 = m_pBeam->GetSegment (0);
    m_bWasLeftUp = s0->Has (TBeamSegment::kLeftUp);
    m_oldStartSPos = m_pBeam->m_startSPos;
    m_oldEndSPos = m_pBeam->m_endSPos;
    m_oldStartVOffset = s0->startVOffset;
    m_oldEndVOffset = s0->endVOffset;
}

void CDragBeamTask::EndDrag (TDragInfo* info)
{
    if (! info->moved || m_pBeam == nullptr || m_pTrkBar == nullptr)
    {
        Update();
        return;
    }
    TakeRecords (*info);
    m_pBeam->EndDrag (*info);
    CAutoBeam beamer;
    beamer.Init (ProgramLayoutContext (m_pScore), m_pTrkBar, true, 0, false);
    // The rebuild may return another object, so the task's item and the drag record are both
    // pointed at it below.
    if (CBeam* rebuilt = beamer.RebuildBeam (m_pBeam, 0))
        m_pBeam = rebuilt;
    m_pCurItem = info->pItem = m_pBeam;
    if (m_pBeam->IsLive())
        MoveTuplets();
    Update();
}

void CDragBeamTask::MoveTuplets()
{
    const TBeamSegment* s0 = m_pBeam->GetSegment (0);
    const bool leftUp = s0->Has (TBeamSegment::kLeftUp);
    const int dStart = m_pBeam->m_startSPos - m_oldStartSPos, dEnd = m_pBeam->m_endSPos - m_oldEndSPos;
    const int dStartV = s0->startVOffset - m_oldStartVOffset, dEndV = s0->endVOffset - m_oldEndVOffset;
    const int voice = m_pBeam->GetVoice(), from = m_pBeam->GetSlot(), to = s0->endSlot;
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, TUPLET_OBJ);)
    {
        auto* t = static_cast<CTuplet*> (it);
        // Only brackets wholly inside the beam move: for slots 100 to 400, one at 100 to 300
        // follows and one ending at 500 stays.
        if (t->GetVoice() != voice || t->m_slot < from || t->GetEndSlot() > to)
            continue;
        AddItemRect (t, m_pTrkBar);
        const bool above = t->IsAbove();
        if (leftUp == m_bWasLeftUp)
        {
            // On the same side the bracket keeps its distance: a beam start going from 4 to 7 adds
            // 3 to the bracket's start.
            if (above != m_bWasLeftUp)
                continue; // on the other side of the notes
            t->m_startSPos = (int16_t) (t->m_startSPos + dStart);
            t->m_endSPos = (int16_t) (t->m_endSPos + dEnd);
            t->m_startVOffset = (int16_t) (t->m_startVOffset + dStartV);
            t->m_endVOffset = (int16_t) (t->m_endVOffset + dEndV);
        }
        else if (m_bWasLeftUp && ! above)
        {
            // the beam went below the notes: the bracket under them takes its place above
            t->m_startSPos = (int16_t) (m_pBeam->m_startSPos + (m_oldStartSPos - t->m_startSPos));
            // The distance is mirrored: old beam end 10, bracket 14 and new beam end 2 give 2 +
            // (10 - 14) = -2.
            t->m_endSPos = (int16_t) (m_pBeam->m_endSPos + (m_oldEndSPos - t->m_endSPos));
            t->m_startVOffset = (int16_t) (-t->m_startVOffset + dStartV);
            t->m_endVOffset = (int16_t) (-t->m_endVOffset + dEndV);
            t->m_height = (int16_t) -t->m_height;
            t->m_numberVOffset = (int16_t) -t->m_numberVOffset;
        }
        else
        {
            const TItemPlace at = PlaceOf (ChainOf (*m_pTrkBar), gArtist);
            // The second flip returns the bracket to the side it was on, with its position fitted
            // anew.
            t->Flip (at, 0);
            t->Flip (at, 0);
        }
        AddItemRect (t, m_pTrkBar);
    }
}
