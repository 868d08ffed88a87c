/*
 * Finds the slurs that pass over a note and adds them to a list. The search starts in the note's
 * own measure and walks back, stopping at the nearest measure that yields a slur, so slurs begun
 * further back are then left out.
 */
#include "score/CTrkBar.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/TAttachedItems.h"

bool CTrkBar::CollectSlursOver (CRawNote* note, TAttachedItems* list)
{
    if (note == nullptr || list == nullptr)
        return false;
    const TItemSV sv { note->GetStaff(), note->GetVoice() };
    const int slot = note->m_slot;
    // a slur reaches back at most this far: the search stays bounded on long scores
    constexpr int kMeasuresBack = 17;
    bool added = false;
    CTrkBar* tb = this;
    for (int back = 0; tb != nullptr && back <= kMeasuresBack; ++back, tb = tb->GetPrevTrkBar())
    {
        for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, SLUR_OBJ, sv);)
        {
            auto* slur = static_cast<CBarItem*> (it);
            const int endMeasure = tb->m_number + CTieType::EndBarOf (slur);
            const int endSlot = CTieType::EndSlotOf (slur);
            // In the note's own measure a slur ending on the note's slot counts; one from an
            // earlier measure must end beyond it.
            const bool over = back == 0 ? slur->m_slot < slot && (endMeasure > m_number || endSlot >= slot)
                                        : endMeasure > m_number || (endMeasure == m_number && endSlot > slot);
            if (! over)
                continue;
            if (! list->Add (tb, slur, note, ALL_PARTS))
                return added;
            added = true;
        }
        if (added)
            break;
    }
    return added;
}
