// A track losing a staff: what stood on it goes, the staves below move up.
#include <cstddef>
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

// Walks the track's measures and renumbers as it goes: with staff 1 lost, items on 1 are deleted,
// those on 2 move to 1 and those on 3 to 2. An invalid track or a negative staff changes nothing.
void CScore::DeleteStaffItems (int track, int staff)
{
    if (track < 0 || track >= GetNumTracks() || staff < 0)
        return;
    for (int b = 0; b < GetNumBars(); ++b)
    {
        CTrkBar* tb = GetTrkBar (track, b);
        if (tb == nullptr)
            continue;
        for (CScoreItem* p = nullptr; tb->GetNextItem (p, 0);)
        {
            auto* it = static_cast<CBarItem*> (p);
            const int own = it->GetStaff();
            if (own == staff)
            {
                it->Delete (tb);
                continue;
            }
            if (own > staff)
                it->SetStaff (own - 1);
            if (it->m_status != NOTE_OBJ && it->m_status != RAWNOTE_OBJ)
                continue;
            // Heads carry their own staff number. The note was renumbered first, so a head on lost
            // staff 1 whose note stood on 2 gets the new number 1.
            auto* note = static_cast<CRawNote*> (it);
            for (int h = 0; h < note->GetNumParts(); ++h)
                if (CHead* head = note->GetHead (h))
                {
                    // a head of a lost staff joins its note's own staff
                    if (head->GetStaff() == staff)
                        head->SetStaff (note->GetStaff());
                    else if (head->GetStaff() > staff)
                        head->SetStaff (head->GetStaff() - 1);
                }
        }
    }
}
