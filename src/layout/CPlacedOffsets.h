#pragma once
#include <cstdint>
#include <vector>

class CBarItem;
class CItemBuffer;
class CLine;

// Where the system placement moved items, on top of their own stored offsets, in the units of
// those offsets (horizontal page units, vertical hundredths of the staff's space). Layout's own:
// never saved nor exported, and made again by every layout of the system. Held by the score and
// keyed by the record (its address and type), as the records' layouts are fixed. A record that
// is gone or was moved since leaves its entry behind, and the heap may put another record at
// that address: the placement of a system first forgets every entry inside the buffers of its
// records, so what it finds there is what it placed. Message thread.
class CPlacedOffsets
{
public:
    struct TOffset
    {
        int dx = 0, dy = 0;
        bool operator== (const TOffset&) const = default;
    };

    // The item's placement offset; 0, 0 for an item not moved.
    TOffset Of (const CBarItem& item) const;
    // Sets the item's offset, moved by the placement of system `line` (0, 0 forgets it).
    void Set (const CBarItem& item, int line, TOffset offset);
    // Forgets what the placement of the system moved, and every offset inside the buffers of
    // its records, whichever record and system it was set for.
    void ForgetSystem (const CLine& line);
    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    void ForgetWithin (const CItemBuffer* records);

    struct TEntry
    {
        const CBarItem* item;
        int line;
        int16_t dx, dy;
        uint8_t status;
    };
    std::vector<TEntry> m_entries; // by item address
};
