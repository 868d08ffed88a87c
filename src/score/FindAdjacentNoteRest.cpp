/*
 * Walks the whole stream and keeps the best candidate so far, so the result does not rely on the
 * items coming in clock order.
 */
#include "score/FindAdjacentNoteRest.h"
#include "score/CBarItem.h"
#include "score/CTrkBar.h"

CBarItem* FindAdjacentNoteRest (CTrkBar& tb, TItemSV sv, int clock, bool before)
{
    CBarItem* found = nullptr;
    CScoreItem* p = nullptr;
    while (tb.GetNextNoteRest (p, sv))
    {
        auto* item = static_cast<CBarItem*> (p);
        if (before)
        {
            // Among items at the same clock, >= keeps the last one met here, while < in the other
            // branch keeps the first.
            if (item->GetClock() < clock && (found == nullptr || item->GetClock() >= found->GetClock()))
                found = item;
        }
        else if (item->GetClock() >= clock && (found == nullptr || item->GetClock() < found->GetClock()))
            found = item;
    }
    return found;
}
