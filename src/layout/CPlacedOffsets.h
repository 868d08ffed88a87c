#pragma once
#include <cstdint>
#include <vector>

class CBarItem;

// Where the system placement moved items, on top of their own stored offsets, in the units of
// those offsets (horizontal page units, vertical hundredths of the staff's space). Layout's own:
// never saved nor exported, and made again by every layout of the system. Held by the score and
// keyed by the record (its address and type), as the records' layouts are fixed; a record that
// is gone or was moved in its buffer since is no longer found, and the next layout of its system
// places it again. Message thread.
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
    // Forgets what the placement of system `line` moved.
    void ForgetLine (int line);
    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    struct TEntry
    {
        const CBarItem* item;
        int line;
        int16_t dx, dy;
        uint8_t status;
    };
    std::vector<TEntry> m_entries; // by item address
};
