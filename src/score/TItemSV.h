#pragma once
#include <cstdint>

class CScoreItem;

// Staff-and-voice key of a stream of items in a track bar; -1 in either half means any.
// Passed packed in 64 bits: staff in the low half, voice in the high half.
struct TItemSV
{
    int32_t staff;
    int32_t voice;

    // The item is live and on this key's staff and voice (-1 = any).
    bool Match (const CScoreItem* item) const;
    // Stream index voice + 8 x staff (0-63) of a concrete key.
    int GetIndex() const { return voice + 8 * staff; }
};

inline constexpr TItemSV kAllSV { -1, -1 };
