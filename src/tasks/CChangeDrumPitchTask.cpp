#include "tasks/CChangeDrumPitchTask.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
constexpr int kPercussionTrack = 3;
}

void CChangeDrumPitchTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsNote() || ! m_pCurItem->IsSelected() || m_pTrack == nullptr
        || m_pTrack->m_trackType != kPercussionTrack)
        return;
    const int entry = m_pTrack->FindDrumPart (m_param, m_curVoice);
    if (entry < 0)
        return;
    const TDrumPart& drum = m_pTrack->m_drumParts[entry];
    auto* note = static_cast<CNote*> (m_pCurItem);
    for (int p = 0; p < note->GetNumParts(); ++p)
    {
        CHead* h = note->GetHead (p);
        if (! h->IsSelected())
            continue;
        h->pitch = (uint8_t) m_param;
        h->sPos = (int8_t) drum.staffPos;
        h->SetHeadTypeBits (drum.head);
    }
    note->RedoHeads();
    SetChanged (true);
    if (note->HasBeam())
        if (CBarItem* beam = m_pTrkBar->FindBeam (note))
        {
            beam->SetRepairMark (true);
            beam->AddUpdateRect();
        }
}

void CChangeDrumPitchTask::EndVoice()
{
    if (m_pTrkBar != nullptr)
        m_pTrkBar->RepairBeams (3);
}
