#pragma once
#include <cstring>
#include <vector>
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "score/TSpacingEntry.h"

// A one-head note of value `index` (3 quarter) in voice 0 unless given, its head at sPos with
// pitch and head flags; the record's other fields cleared.
inline CRawNote* AddLayoutNote (CTrkBar* tb, int voice, int clock, int slot, int sPos, int pitch, uint32_t headFlags = 0, int index = 3)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (NOTE_OBJ, clock));
    n->IBarItem (voice, clock, slot);
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (index);
    n->m_numParts = 1;
    CHead* h = n->GetHead (0);
    h->sPos = (int8_t) sPos;
    h->pitch = (uint8_t) pitch;
    h->flags = headFlags;
    return n;
}

// A spacing table of positions at the given clocks, as the track bar measures it in lc (by
// default the current context of its score).
inline std::vector<TSpacingEntry> MeasureSpacing (CTrkBar* tb, const std::vector<int>& clocks, const TLayoutContext* lc = nullptr)
{
    std::vector<TSpacingEntry> t;
    for (int c : clocks)
    {
        TSpacingEntry e {};
        e.index = (int16_t) t.size();
        e.clock = (int16_t) c;
        t.push_back (e);
    }
    tb->CalcSpacing (lc != nullptr ? *lc : LayoutContextOf (tb->m_pScore, &gScreenArtist, {}), t.data(), (int) t.size());
    return t;
}
