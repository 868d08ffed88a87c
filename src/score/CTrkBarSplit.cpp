// The hands of a played two-staff part, split by pitch.
#include "score/CTrkBar.h"
#include "items/CRawNote.h"
#include "score/ScoreTypes.h"

void CTrkBar::SplitStaves (int splitPitch)
{
    for (CScoreItem* it = nullptr; GetNextItem (it, RAWNOTE_OBJ);)
    {
        auto* n = static_cast<CRawNote*> (it);
        const int staff = n->GetHead (0)->pitch < splitPitch ? 1 : 0;
        n->SetStaff (staff);
        n->GetHead (0)->SetStaff (staff);
    }
}
