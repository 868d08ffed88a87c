/*
 * Turns selected heads on percussion tracks into the drum of pitch m_param. DoItem handles one
 * note at a time and marks the beam it hangs on; EndVoice then repairs the beams of the track bar.
 */
#include "tasks/CChangeDrumPitchTask.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "drawing/CArtist.h"
#include "score/TRecordChain.h"
#include "libraries/TSoundMapEntry.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
}

void CChangeDrumPitchTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsNote() || ! m_pCurItem->IsSelected() || m_pTrack == nullptr
        || m_pTrack->m_trackType != CTrack::kPercussion)
        return;
    // the drum as the instrument's note names or the track's drum map place it; a pitch the
    // names do not hold is no drum of this voice
    TNoteName drum {};
    m_pTrack->GetDrumNoteInfo (m_param, m_curVoice, &drum);
    if (drum.pitch != m_param)
        return;
    auto* note = static_cast<CNote*> (m_pCurItem);
    // The selection is tested for each head, so the other drums of a chord keep their pitch,
    // position and notehead.
    for (int p = 0; p < note->GetNumParts(); ++p)
    {
        CHead* h = note->GetHead (p);
        if (! h->IsSelected())
            continue;
        h->pitch = (uint8_t) m_param;
        h->sPos = (int8_t) drum.staffPos;
        h->SetHeadTypeBits (drum.head);
    }
    // Runs once all heads have their new positions, so the note is not rebuilt from a half-changed
    // chord.
    note->RedoHeads();
    SetChanged (true);
    if (note->HasBeam())
        if (CBarItem* beam = m_pTrkBar->FindBeam (note))
        {
            // Only marked here; the repair waits for EndVoice, so one repair can serve several
            // changed notes under the same beam.
            beam->SetRepairMark (true);
            beam->AddUpdateRect (PlaceOf (ChainOf (*m_pTrkBar), gArtist));
        }
}

void CChangeDrumPitchTask::EndVoice()
{
    if (m_pTrkBar != nullptr)
        m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 3);
}
