/*
 * Restyles the selected note heads and, on tablature and percussion tracks, sets the pitch that
 * goes with the new head. Execute keeps the selection and starts the walk, DoItem changes one note
 * according to m_cmd and m_param, and EndVoice then repairs the slash notes of the track bar.
 * DoItem marks the note's beam for repair before touching the heads and redoes the heads last.
 */
#include "tasks/CNoteHeadTask.h"
#include "app/CommandIds.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CNote.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

void CNoteHeadTask::Execute()
{
    SetAutoDeselect (false);
    Cruise();
}

void CNoteHeadTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsNote() || m_pTrkBar == nullptr || m_pTrack == nullptr)
        return;
    auto* note = static_cast<CNote*> (m_pCurItem);
    const int trackType = m_pTrack->m_trackType;
    if (note->HasBeam())
        if (CBarItem* beam = m_pTrkBar->FindBeam (note))
            beam->SetRepairMark (true);
    if (m_cmd == kCmdSlashHeadsWithStem || m_cmd == kCmdSlashHeadsNoStem)
    {
        // Only head 0 gets the slash type, while the rhythmic flag and the stem bit apply to the
        // whole note.
        note->SetHeadType (0, m_cmd == kCmdSlashHeadsWithStem ? 2 : 3, trackType);
        note->SetValueFlag (CRawHead::kRhythmic, true);
        if (m_cmd == kCmdSlashHeadsWithStem)
            note->m_shapeByte &= (uint8_t) ~CRawNote::kHideStem;
        else
            note->m_shapeByte |= CRawNote::kHideStem;
    }
    else if (m_cmd == kCmdSetNoteHead)
    {
        const int t = m_param;
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            CHead* h = note->GetHead (i);
            if (! h->IsSelected())
                continue;
            if (t < 18)
            {
                note->SetHeadType (i, t, trackType);
                if (trackType == 4)
                    note->m_shapeByte &= (uint8_t) ~CRawNote::kHideStem;
            }
            else
            {
                // From 18 up the tool is a fret: 20 gives head type 34 and the open string's pitch
                // plus 2.
                note->SetHeadType (i, t + 14, trackType);
                h = note->GetHead (i);
                const int string = m_pTrack->GetStringForSPos (h->sPos);
                h->pitch = (uint8_t) (m_pTrack->GetStringPitch (string) + t - 18);
            }
            if (trackType == 3)
                for (int d = 0; d < 48; ++d)
                    if (m_pTrack->GetDrumHead (d) == t && m_pTrack->GetDrumStaffPos (d) == h->sPos)
                    {
                        // The first drum with this head and staff position wins; without a match
                        // the pitch stays as it was.
                        if (h->pitch != m_pTrack->GetDrumPitch (d))
                            m_bUpdateLinear = true;
                        h->pitch = (uint8_t) m_pTrack->GetDrumPitch (d);
                        break;
                    }
        }
    }
    note->RedoHeads();
    SetChanged (true);
}

void CNoteHeadTask::EndVoice()
{
    if (m_pTrkBar != nullptr)
        m_pTrkBar->RepairSlashNotes (ProgramLayoutContext (m_pTrkBar->m_pScore));
}
