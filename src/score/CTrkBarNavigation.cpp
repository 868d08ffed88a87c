#include "score/CTrkBar.h"
#include "score/CScore.h"

CBarItem* CTrkBar::FindNextNote (TItemSV sv, int slot, int* pEndBar)
{
    for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
        if (auto* n = static_cast<CBarItem*> (it); n->GetStatus() == NOTE_OBJ && n->m_slot > slot)
        {
            if (pEndBar != nullptr)
                *pEndBar = m_number;
            return n;
        }
    if (pEndBar == nullptr)
        return nullptr;
    *pEndBar = m_number;
    for (CTrkBar* tb = IsLast() ? nullptr : GetNextTrkBar(); tb != nullptr; tb = tb->IsLast() ? nullptr : tb->GetNextTrkBar())
    {
        *pEndBar = tb->m_number;
        for (CScoreItem* it = nullptr; tb->GetNextNote (it, sv);)
            if (static_cast<CBarItem*> (it)->GetStatus() == NOTE_OBJ)
                return static_cast<CBarItem*> (it);
    }
    return nullptr;
}
