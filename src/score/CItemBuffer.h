#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

// Item records of different classes and lengths back to back in clock order, closed by one
// end-of-buffer record (status 255, 20 bytes). A buffer of size 0 holds nothing, not even the
// end record. Every insertion or removal resizes the block to the new total and moves the
// tail, so any record pointer is invalid afterwards: the operations return new addresses.
class CItemBuffer : public juce::MemoryBlock
{
public:
    CItemBuffer() = default;

    // Opens len zeroed bytes (len >= 20) where a record at `clock` goes: after deleted
    // records and live ones with a lower clock (lower or equal with bAfterSame). Builds an
    // end-record template there with that clock (negative = 0). Null when len < 20.
    CScoreItem* InsertAt (int clock, int len, bool bAfterSame);
    // Copies a record in before the first live record whose clock is at least its own.
    CScoreItem* AddItem (const CScoreItem* item);
    // Copies a record in just before the end record (file order; sort afterwards).
    CScoreItem* Append (const CScoreItem* item);
    // Copies the record right behind itself; returns the source's new address.
    CScoreItem* DuplicateItem (CScoreItem* item);
    // Grows (zero bytes at the record's end) or shrinks (its last bytes are lost) a record.
    CScoreItem* ResizeItem (CScoreItem* item, int delta);
    // Cuts the record out; returns the address now at its offset.
    CScoreItem* RemoveItem (CScoreItem* item);
    // Records before the end record, deleted ones included.
    int CountItems() const;
    void Clear() { setSize (0); }
    bool CopyTo (CItemBuffer& dst) const;

    // First record (null for an empty block).
    CBarItem* First() { return getSize() >= (size_t) kBarItemHeaderSize ? (CBarItem*) getData() : nullptr; }
    // True when p lies inside the block with room for a whole item header.
    bool Holds (const void* p) const;
    // Checks every record of the block: sane lengths, one end record, last. For readers.
    bool IsWellFormed() const;

private:
    size_t OffsetOf (const void* p) const { return (size_t) ((const uint8_t*) p - (const uint8_t*) getData()); }
    // Offset of the end record (or the size when there is none).
    size_t EndOffset() const;
    CScoreItem* OpenRoom (size_t offset, int len);
};
