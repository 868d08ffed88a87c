#include "score/CTrkBar.h"
#include "score/CScore.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "items/CRawNote.h"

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

CBarItem* CTrkBar::FindNoteAtSlot (TItemSV sv, int slot, int tolerance, bool bNotesOnly)
{
    CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr;
    const CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    const CStaff* staff = line != nullptr ? line->GetStaff (m_track) : nullptr;
    const int width = bar != nullptr ? bar->GetContentWidth() : 0;
    const int spaceSlots = staff != nullptr && width > 0 ? (int) (staff->GetSpaceUnitsF() * 1024.0f / (float) width) : 0;
    const int lo = slot - tolerance / 2, hi = slot + 2 * tolerance;
    for (CScoreItem* it = nullptr; GetNextNoteRestAll (it);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->GetStaff() != sv.staff || (sv.voice != -1 && bi->GetVoice() != sv.voice))
            continue;
        if (bNotesOnly && bi->GetStatus() != NOTE_OBJ)
            continue;
        if (bi->m_slot >= lo && bi->m_slot <= hi)
            return bi;
        if (bi->GetStatus() == NOTE_OBJ && static_cast<CRawNote*> (bi)->IsShiftRight())
            if (const int s = bi->m_slot + spaceSlots; s >= lo && s <= hi)
                return bi;
    }
    return nullptr;
}
