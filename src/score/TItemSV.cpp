/*
 * Tests a live item against a staff-and-voice key; the cast is unchecked, so pass bar items.
 */
#include "score/TItemSV.h"
#include "score/CBarItem.h"

bool TItemSV::Match (const CScoreItem* item) const
{
    const auto* b = static_cast<const CBarItem*> (item);
    return ! b->IsDeleted() && (staff == -1 || b->GetStaff() == staff) && (voice == -1 || b->GetVoice() == voice);
}
