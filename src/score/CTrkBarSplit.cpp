// The hands of a played two-staff part, split by pitch.
#include "score/CTrkBar.h"
#include "items/CPitchUtil.h"
#include "items/CHead.h"
#include <algorithm>
#include "items/CRawNote.h"
#include "score/ScoreTypes.h"

void CTrkBar::SplitStaves (int splitPitch)
{
    for (CScoreItem* it = nullptr; GetNextItem (it, RAWNOTE_OBJ);)
    {
        auto* n = static_cast<CRawNote*> (it);
        CHead* h = n->GetHead (0);
        const int staff = h->pitch < splitPitch ? 1 : 0;
        const bool moved = h->GetStaff() != staff;
        n->SetStaff (staff);
        h->SetStaff (staff);
        // placed in the clef of the staff it now stands on (the lower one's is the bass clef)
        if (moved)
        {
            int clef = 0, key = 0;
            FindClefAndKey (n->GetSlot(), staff, &clef, &key, nullptr);
            h->sPos = (int8_t) std::clamp (gPitchUtil.PitchToSPos (h->pitch, clef, key), -127, 127);
        }
    }
}
