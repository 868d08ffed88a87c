#pragma once
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "items/CTie.h"
#include "score/CTrkBar.h"

// A tie from head `part` of `from` to the same head of `to` (endBar measures later).
inline CTie* AddTie (CTrkBar* tb, CRawNote* from, int part, int endBar, CRawNote* to, bool above = true)
{
    const CHead* h = from->GetHead (part);
    const int clock = from->m_clock, slot = from->m_slot, endSlot = to->m_slot, sPos = h->sPos, pitch = h->pitch;
    from->GetHead (part)->Set (CHead::kTieOut, true);
    to->GetHead (part)->Set (CHead::kTieIn, true);
    auto* t = static_cast<CTie*> (tb->CreateItem (TIE_OBJ, clock, true));
    t->FillIn (0, 0, clock, slot, endSlot, sPos, 0, false, above, false);
    t->m_endBar = (int16_t) endBar;
    t->SetPitch (pitch);
    return t;
}
