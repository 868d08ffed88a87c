#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

// Item records of different classes and lengths back to back in clock order, closed by one
// end-of-buffer record (status 255, 20 bytes). A buffer of size 0 holds nothing, not even the
// end record. Every insertion or removal resizes the block to the new total and moves the
// tail, so any record pointer is invalid afterwards: the operations return new addresses.
// The buffer remembers where its last insertion went, so that items entered one after another
// do not walk the whole measure each time; any access to its bytes from outside (First,
// getData, a resize) forgets that place, since a record before it may then change.
class CItemBuffer : public juce::MemoryBlock
{
public:
    CItemBuffer() = default;
    CItemBuffer (const CItemBuffer&) = default;
    CItemBuffer (CItemBuffer&&) noexcept = default;
    CItemBuffer& operator= (const CItemBuffer& b) { Forget(); MemoryBlock::operator= (b); return *this; }
    CItemBuffer& operator= (CItemBuffer&& b) noexcept { Forget(); MemoryBlock::operator= (std::move (b)); return *this; }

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

    // The block's writable accessors, each forgetting the remembered insertion place.
    void* getData() noexcept { Forget(); return MemoryBlock::getData(); }
    const void* getData() const noexcept { return MemoryBlock::getData(); }
    template <typename Type> char& operator[] (const Type offset) noexcept { Forget(); return MemoryBlock::operator[] (offset); }
    template <typename Type> const char& operator[] (const Type offset) const noexcept { return MemoryBlock::operator[] (offset); }
    char* begin() noexcept { Forget(); return MemoryBlock::begin(); }
    const char* begin() const noexcept { return MemoryBlock::begin(); }
    char* end() noexcept { Forget(); return MemoryBlock::end(); }
    const char* end() const noexcept { return MemoryBlock::end(); }
    void setSize (size_t n, bool zero = false) { Forget(); MemoryBlock::setSize (n, zero); }
    void ensureSize (size_t n, bool zero = false) { Forget(); MemoryBlock::ensureSize (n, zero); }
    void reset() { Forget(); MemoryBlock::reset(); }
    void fillWith (juce::uint8 v) noexcept { Forget(); MemoryBlock::fillWith (v); }
    void append (const void* d, size_t n) { Forget(); MemoryBlock::append (d, n); }
    void replaceAll (const void* d, size_t n) { Forget(); MemoryBlock::replaceAll (d, n); }
    void insert (const void* d, size_t n, size_t at) { Forget(); MemoryBlock::insert (d, n, at); }
    void removeSection (size_t at, size_t n) { Forget(); MemoryBlock::removeSection (at, n); }
    void copyFrom (const void* d, int at, size_t n) noexcept { Forget(); MemoryBlock::copyFrom (d, at, n); }
    void swapWith (MemoryBlock& other) noexcept { Forget(); MemoryBlock::swapWith (other); }
    void loadFromHexString (juce::StringRef s) { Forget(); MemoryBlock::loadFromHexString (s); }
    bool fromBase64Encoding (juce::StringRef s) { Forget(); return MemoryBlock::fromBase64Encoding (s); }
    void setBitRange (size_t start, size_t n, int bits) noexcept { Forget(); MemoryBlock::setBitRange (start, n, bits); }
    void replaceWith (const void*, size_t) = delete;
    // True when p lies inside the block with room for a whole item header.
    bool Holds (const void* p) const;
    // Checks every record of the block: sane lengths, one end record, last. For readers.
    bool IsWellFormed() const;

private:
    size_t OffsetOf (const void* p) const { return (size_t) ((const uint8_t*) p - (const uint8_t*) getData()); }
    uint8_t* Bytes() noexcept { return (uint8_t*) MemoryBlock::getData(); }
    // Offset of the end record (or the size when there is none).
    size_t EndOffset() const;
    // Where the walk of InsertAt stops: the first live record whose clock is not below
    // `below`, the end record, or a record too damaged to step over.
    size_t FindPlace (juce::int64 below) const;
    CScoreItem* OpenRoom (size_t offset, int len);

    // Every record before `offset` is deleted or has a clock below `below`, as long as the
    // block is still the one at `data` of `size` bytes and nothing from outside touched it.
    struct TPlace
    {
        size_t offset = 0;
        juce::int64 below = 0;
        const void* data = nullptr;
        size_t size = 0;
    };
    TPlace m_place;
    void Forget() noexcept { m_place.data = nullptr; }
    bool Remembers() const noexcept
    {
        return m_place.data != nullptr && m_place.data == MemoryBlock::getData() && m_place.size == getSize()
            && m_place.offset + (size_t) kBarItemHeaderSize <= getSize();
    }
    void Remember (size_t offset, juce::int64 below) noexcept { m_place = { offset, below, MemoryBlock::getData(), getSize() }; }
};
