// Notes, ties and marks put straight into a track bar, with what playback reads of them.
#pragma once
#include <cstdint>
#include <cstring>
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "items/CTie.h"
#include "items/TMark.h"
#include "score/CTrkBar.h"

// A note (or, with RAWNOTE_OBJ, a raw note) of `heads` heads (pitches from `pitch` up by 4) of
// note-value index `index` (3 quarter).
inline CRawNote* AddPlayNote (CTrkBar* tb, int clock, int slot, int pitch, int heads = 1, int index = 3, int velocity = 80, int voice = 0,
                              int status = NOTE_OBJ)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (status, clock));
    n->IBarItem (voice, clock, slot);
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (index);
    n->m_numParts = 1;
    n = static_cast<CRawNote*> (tb->ResizeItem (n, 16 * (heads - 1)));
    n->m_numParts = (uint8_t) heads;
    n->SetStemUp (true);
    for (int i = 0; i < heads; ++i)
    {
        CHead* h = n->GetHead (i);
        std::memset (h, 0, sizeof *h);
        h->pitch = (uint8_t) (pitch + 4 * i);
        h->sPos = (int8_t) (2 * i);
        h->onVelocity = (uint8_t) velocity;
        h->offVelocity = 64;
        h->clocks = (uint16_t) n->GetDuration();
    }
    return n;
}

inline CTie* AddPlayTie (CTrkBar* tb, CRawNote* from, int endBar, CRawNote* to)
{
    const CHead* h = from->GetHead (0);
    const int clock = from->m_clock, slot = from->m_slot, endSlot = to->m_slot, sPos = h->sPos, pitch = h->pitch;
    from->GetHead (0)->Set (CHead::kTieOut, true);
    to->GetHead (0)->Set (CHead::kTieIn, true);
    auto* t = static_cast<CTie*> (tb->CreateItem (TIE_OBJ, clock, true));
    t->FillIn (0, 0, clock, slot, endSlot, sPos, 0, false, true, false);
    t->m_endBar = (int16_t) endBar;
    t->SetPitch (pitch);
    return t;
}

// Adds a mark of `type` with playback flags (attack offsets from, to) to the note; the note
// pointer follows the record when it moves.
inline TMark* AddMark (CTrkBar* tb, CRawNote*& note, int type, uint8_t playFlags, int from = 0, int to = 0)
{
    alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
    auto* m = reinterpret_cast<TMark*> (bytes);
    m->Init (type, 0, {});
    m->playback.flags = playFlags;
    m->playback.attackFromValue = (int16_t) from;
    m->playback.attackToValue = (int16_t) to;
    note = static_cast<CRawNote*> (note->AddMark (*tb, m));
    return note->GetMark (note->GetNumMarks() - 1);
}
