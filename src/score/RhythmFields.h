#pragma once
#include "items/CDurationUtil.h"
#include "score/CBarItem.h"

// The value fields every note and rest record carries after its item header: tuplet top and
// bottom (bytes 20, 21), flags with the dots in bits 6-7 (byte 22) and the note-value index in
// bits 4-7 of byte 23. The layout passes read them through these so that they work on any
// rhythmic record.
namespace rhythm
{
inline int TupletTop (const CBarItem* i) { return i->Bytes()[20]; }
inline int TupletBot (const CBarItem* i) { return i->Bytes()[21]; }
inline int Dots (const CBarItem* i) { return i->Bytes()[22] >> 6; }
inline bool HasBeam (const CBarItem* i) { return (i->Bytes()[22] & 8) != 0; }
inline int Index (const CBarItem* i) { return i->Bytes()[23] >> 4; }
// Sounding length in clocks, tuplet ratio included.
inline double Duration (const CBarItem* i)
{
    return gDurationUtil.GetDuration (Index (i), Dots (i), TupletTop (i), TupletBot (i));
}
} // namespace rhythm
