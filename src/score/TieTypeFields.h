#pragma once
#include <cstdint>
#include <cstring>
#include "score/CBarItem.h"

// Read-only view of the block every spanner record (tie, slur, tuplet, glissando, bend family)
// carries after its item header, for the layout passes and the partner finders until the
// spanner classes exist: flags (uint16 at 20: bit 0 above, bits 2-4 start staff, 5-7 end
// staff, bit 8 rhythmic, 9-15 tied pitch), start and end staff positions (22, 24), end-bar
// offset (26), end slot (28). Tuplets add their ratio at 44 and 45. A record too short for a
// field answers the neutral value instead of reading past it.
namespace tietype
{
constexpr int kBlockEnd = 40;
constexpr int kTupletRatioEnd = 46;

inline int16_t Field16 (const CBarItem* i, int at)
{
    if (i->GetLength() < kBlockEnd)
        return 0;
    int16_t v;
    std::memcpy (&v, i->Bytes() + at, 2);
    return v;
}
inline uint16_t Flags (const CBarItem* i) { return (uint16_t) Field16 (i, 20); }
inline int StartSPos (const CBarItem* i) { return Field16 (i, 22); }
inline int EndSPos (const CBarItem* i) { return Field16 (i, 24); }
inline int EndBarOffset (const CBarItem* i) { return Field16 (i, 26); }
// Without the block the end is the start.
inline int EndSlot (const CBarItem* i) { return i->GetLength() < kBlockEnd ? i->m_slot : Field16 (i, 28); }
inline int StartStaff (const CBarItem* i) { return (Flags (i) >> 2) & 7; }
inline int EndStaff (const CBarItem* i) { return (Flags (i) >> 5) & 7; }
inline int Pitch (const CBarItem* i) { return Flags (i) >> 9; }
inline bool IsAbove (const CBarItem* i) { return (Flags (i) & 1) != 0; }
inline void SetEndBarOffset (CBarItem* i, int v)
{
    if (i->GetLength() < kBlockEnd)
        return;
    const int16_t s = (int16_t) v;
    std::memcpy (i->Bytes() + 26, &s, 2);
}
inline void SetEndSlot (CBarItem* i, int v)
{
    if (i->GetLength() < kBlockEnd)
        return;
    const int16_t s = (int16_t) v;
    std::memcpy (i->Bytes() + 28, &s, 2);
}
inline int TupletTop (const CBarItem* i) { return i->GetLength() < kTupletRatioEnd ? 0 : i->Bytes()[44]; }
inline int TupletBot (const CBarItem* i) { return i->GetLength() < kTupletRatioEnd ? 0 : i->Bytes()[45]; }
} // namespace tietype
