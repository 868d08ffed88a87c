#include <algorithm>
#include "score/CTrkBar.h"
#include "score/TVoiceRange.h"
#include "items/CNote.h"
#include "items/CRest.h"

namespace
{
int RoundUpEven (int v) { return (v & 1) != 0 ? v + 1 : v; }
int RoundDownEven (int v) { return (v & 1) != 0 ? v - 1 : v; }
} // namespace

bool CTrkBar::HeadNear (int staff, int slot, int lo, int hi)
{
    for (CScoreItem* it = nullptr; GetNextNoteAll (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        if (n->m_slot != slot)
            continue;
        for (int p = 0; p < n->m_numParts; ++p)
            if (const CHead* h = n->GetHead (p); h->GetStaff() == staff && h->sPos >= lo && h->sPos <= hi)
                return true;
    }
    return false;
}

void CTrkBar::PlaceRest (CRest* rest)
{
    const int staff = rest->GetStaff();
    TVoiceRange r;
    if (GetVoiceRanges (staff, &r, true) <= 1)
    {
        rest->SetSPos (0);
        return;
    }
    const int upper = r.voices[1].average > r.voices[0].average ? 1 : 0;
    const TVoiceRange::TVoice& up = r.voices[upper];
    const TVoiceRange::TVoice& low = r.voices[1 - upper];
    const int index = rest->GetNoteIndex();
    const int margin = (index == 3 || index >= 6) ? 3 : 2;
    int pos = 0;
    if (rest->GetVoice() == upper)
    {
        const int L = low.highest, U = up.lowest;
        if (L < -4)
            pos = up.average > 3 ? 4 : U < -2 ? 0 : 2;
        else
            pos = U < 2 ? 2 : U < 4 ? 0 : RoundUpEven (std::max (L + 4, 4));
        pos = std::min (pos, 8);
        while (HeadNear (staff, rest->m_slot, pos - margin, pos + margin))
            ++pos;
    }
    else
    {
        const int U = up.lowest;
        if (U < 5)
            pos = low.highest <= 2 ? RoundDownEven (std::min (U - 4, -4)) : -2;
        else
            pos = low.average < -3 ? -4 : low.lowest < -1 ? -2 : 0;
        pos = std::max (pos, -8);
        while (HeadNear (staff, rest->m_slot, pos - margin, pos + margin))
            --pos;
    }
    rest->SetSPos (pos);
}

void CTrkBar::HideRedundantRests (int staff)
{
    auto sharesVoice0 = [&] (int clock) {
        for (CScoreItem* it = nullptr; GetNextNoteRest (it, TItemSV { staff, 0 });)
            if (static_cast<CBarItem*> (it)->GetClock() == clock)
                return true;
        return false;
    };
    for (int v = 1; v < 8; ++v)
    {
        const TItemSV sv { staff, v };
        int from = 0;
        for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
        {
            auto* n = static_cast<CRawHead*> (it);
            if (sharesVoice0 (n->GetClock()))
                for (CScoreItem* r = nullptr; GetNextRestSV (r, sv);)
                    if (auto* rest = static_cast<CBarItem*> (r); rest->GetClock() >= from && rest->GetClock() < n->GetClock())
                        rest->SetHidden (true);
            from = (int) n->GetEndClock();
        }
        for (CScoreItem* r = nullptr; GetNextRestSV (r, sv);)
            if (auto* rest = static_cast<CBarItem*> (r); rest->GetClock() >= from)
                rest->SetHidden (true);
    }
    for (CScoreItem* it = nullptr; GetNextRestSV (it, TItemSV { staff, 0 });)
    {
        auto* rest = static_cast<CRest*> (it);
        bool shared = false;
        for (CScoreItem* o = nullptr; ! shared && GetNextNoteRest (o, TItemSV { staff, -1 });)
        {
            auto* other = static_cast<CBarItem*> (o);
            shared = other->GetVoice() != 0 && ! other->IsHidden() && other->GetClock() == rest->GetClock();
        }
        if (! shared)
            rest->SetSPos (0);
    }
}
