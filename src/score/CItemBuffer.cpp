/*
 * Walks a block of variable-length records, where each record's own length leads to the next and
 * the end status stops the walk, and opens or closes gaps in it. An insertion first finds a byte
 * offset, then opens room there and fills it, since the resize may move the block. A remembered
 * offset with its clock bound lets the next insertion start its walk late. It counts only while
 * the block's address and size are unchanged, so each edit here stores it anew or drops it.
 */
#include "score/CItemBuffer.h"
#include <cstring>
#include <new>
#include <vector>
#include <algorithm>

namespace
{
const CBarItem* At (const juce::MemoryBlock& b, size_t off) { return (const CBarItem*) ((const uint8_t*) b.getData() + off); }

// A record length the walk can step over safely.
bool StepOk (const juce::MemoryBlock& b, size_t off, int len)
{
    // A zero length would stall the walk and a negative one would send it backwards; a length past
    // the block's end would lead it outside.
    return len >= kBarItemHeaderSize && off + (size_t) len <= b.getSize();
}
} // namespace

bool CItemBuffer::Holds (const void* p) const
{
    const auto* q = (const uint8_t*) p;
    const auto* d = (const uint8_t*) getData();
    // Only the range is tested, not whether p is the start of a record.
    return q >= d && q + kBarItemHeaderSize <= d + getSize();
}

size_t CItemBuffer::EndOffset() const
{
    // the records before a remembered place were stepped over already
    size_t off = Remembers() ? m_place.offset : 0;
    while (off + kBarItemHeaderSize <= getSize())
    {
        const CBarItem* r = At (*this, off);
        if (r->m_status == EOB_OBJ)
            return off;
        if (! StepOk (*this, off, r->m_length))
            break;
        off += (size_t) r->m_length;
    }
    return getSize();
}

bool CItemBuffer::IsWellFormed() const
{
    if (getSize() == 0)
        return true;
    size_t off = 0;
    while (off + kBarItemHeaderSize <= getSize())
    {
        const CBarItem* r = At (*this, off);
        if (! StepOk (*this, off, r->m_length))
            return false;
        // Bytes behind the end record fail the test, and so does a walk that runs out without
        // meeting one.
        if (r->m_status == EOB_OBJ)
            return r->m_length == kBarItemHeaderSize && off + kBarItemHeaderSize == getSize();
        off += (size_t) r->m_length;
    }
    return false;
}

// Opens the room and keeps a remembered place that lies at or before it.
CScoreItem* CItemBuffer::OpenRoom (size_t offset, int len)
{
    // Asked before the resize: the new size alone would make Remembers answer false afterwards.
    const bool keep = Remembers() && m_place.offset <= offset;
    const size_t old = getSize();
    MemoryBlock::setSize (old + (size_t) len, false);
    auto* d = Bytes();
    std::memmove (d + offset + len, d + offset, old - offset);
    std::memset (d + offset, 0, (size_t) len);
    if (keep)
        Remember (m_place.offset, m_place.below);
    else
        Forget();
    return (CScoreItem*) (d + offset);
}

size_t CItemBuffer::FindPlace (juce::int64 below) const
{
    // a place remembered for the same or a lower bound: every record before it passes
    size_t off = Remembers() && below >= m_place.below ? m_place.offset : 0;
    while (off + kBarItemHeaderSize <= getSize())
    {
        const CBarItem* r = At (*this, off);
        if (r->m_status == EOB_OBJ)
            break;
        // With live clocks 0, 480, 480 and 960, a bound of 480 stops at the second record and 481
        // at the fourth. Deleted records are passed whatever their clock.
        const bool pass = (r->m_flags & CBarItem::kDeleted) || r->m_clock < below;
        if (! pass || ! StepOk (*this, off, r->m_length))
            break;
        off += (size_t) r->m_length;
    }
    return off;
}

CScoreItem* CItemBuffer::InsertAt (int clock, int len, bool bAfterSame)
{
    if (len < kBarItemHeaderSize)
        return nullptr;
    // passing records at the clock too is passing those below the next one
    const juce::int64 below = (juce::int64) clock + (bAfterSame ? 1 : 0);
    const size_t off = FindPlace (below);
    auto* room = OpenRoom (off, len);
    // The place is the new record's own offset, not the one behind it, so it holds even when the
    // caller then overwrites the record with another clock.
    Remember (off, below);
    // The template carries the end status, so a walk stops here until the caller has filled the
    // record in.
    auto* eob = new (room) CBarItem();
    eob->SetClock (clock, false);
    return eob;
}

namespace
{
// A copy of a record that may lie inside the block about to move.
struct TSafeCopy
{
    std::vector<uint8_t> bytes;
    const CScoreItem* Get (const CItemBuffer& b, const CScoreItem* item)
    {
        // The result may point into this object's own bytes, so the object must outlive its use.
        if (! b.Holds (item))
            return item;
        bytes.assign ((const uint8_t*) item, (const uint8_t*) item + item->GetLength());
        return (const CScoreItem*) bytes.data();
    }
};
} // namespace

// Finds a clock for InsertAt to aim at instead of passing the item's own. With live clocks 0, 480
// and 960, an item at 500 aims at 960 and lands before that record; one at 1200 aims at 961 and
// lands before the end record.
CScoreItem* CItemBuffer::AddItem (const CScoreItem* item)
{
    TSafeCopy safe;
    item = safe.Get (*this, item);
    const int clock = item->GetClock();
    int at = -1, lastLive = -1;
    bool haveLive = false;
    // from a remembered place unless the last live record lies before it
    const size_t start = Remembers() && clock >= m_place.below ? m_place.offset : 0;
    for (size_t from : { start, (size_t) 0 })
    {
        for (size_t off = from; off + kBarItemHeaderSize <= getSize();)
        {
            const CBarItem* r = At (*this, off);
            if (r->m_status == EOB_OBJ || ! StepOk (*this, off, r->m_length))
                break;
            if (! (r->m_flags & CBarItem::kDeleted))
            {
                if (r->m_clock >= clock)
                {
                    at = r->m_clock;
                    break;
                }
                lastLive = r->m_clock;
                haveLive = true;
            }
            off += (size_t) r->m_length;
        }
        // When no live record was met from the remembered place on, a second pass from 0 finds the
        // last live clock before it.
        if (at >= 0 || haveLive || from == 0)
            break;
    }
    if (at < 0)
        at = haveLive ? lastLive + 1 : 0;
    CScoreItem* dst = InsertAt (at, item->GetLength(), false);
    if (dst == nullptr)
        return nullptr;
    // The copy covers the template's header too, so the record ends up with its own clock and not
    // the one aimed at.
    std::memcpy ((void*) dst, (const void*) item, (size_t) item->GetLength());
    return dst;
}

CScoreItem* CItemBuffer::Append (const CScoreItem* item)
{
    TSafeCopy safe;
    item = safe.Get (*this, item);
    const int len = item->GetLength();
    if (len < kBarItemHeaderSize)
        return nullptr;
    // The end never lies before the remembered place, so appending keeps that place.
    const size_t off = getSize() == 0 ? 0 : EndOffset();
    CScoreItem* dst = OpenRoom (off, len);
    std::memcpy ((void*) dst, (const void*) item, (size_t) len);
    return dst;
}

CScoreItem* CItemBuffer::ResizeItem (CScoreItem* item, int delta)
{
    const size_t off = OffsetOf (item);
    const int oldLen = item->GetLength();
    const size_t old = getSize();
    // a record before the remembered place changes length: the place is lost
    const bool keep = Remembers() && m_place.offset <= off;
    if (delta > 0)
    {
        MemoryBlock::setSize (old + (size_t) delta, false);
        auto* d = Bytes();
        const size_t tail = off + (size_t) oldLen;
        std::memmove (d + tail + delta, d + tail, old - tail);
        std::memset (d + tail, 0, (size_t) delta);
        auto* r = (CScoreItem*) (d + off);
        r->SetLength (oldLen + delta);
        keep ? Remember (m_place.offset, m_place.below) : Forget();
        return r;
    }
    if (delta < 0)
    {
        const int cut = std::min (-delta, oldLen);
        auto* d = Bytes();
        auto* r = (CScoreItem*) (d + off);
        // Written before the tail slides down: after a cut of the whole record, these bytes belong
        // to the next one.
        r->SetLength (oldLen - cut);
        const size_t tail = off + (size_t) oldLen;
        std::memmove (d + tail - cut, d + tail, old - tail);
        MemoryBlock::setSize (old - (size_t) cut, false);
        keep ? Remember (m_place.offset, m_place.below) : Forget();
        return (CScoreItem*) (Bytes() + off);
    }
    return item;
}

CScoreItem* CItemBuffer::DuplicateItem (CScoreItem* item)
{
    const int len = item->GetLength();
    CScoreItem* r = ResizeItem (item, len);
    // ResizeItem has left the doubled length in the header. For a 34-byte record that is 68; it
    // must be 34 again before the copy, so that both records carry the right length.
    r->SetLength (len);
    std::memcpy ((uint8_t*) r + len, (const void*) r, (size_t) len);
    return r;
}

CScoreItem* CItemBuffer::RemoveItem (CScoreItem* item)
{
    const size_t off = OffsetOf (item);
    const size_t len = (size_t) item->GetLength();
    const size_t old = getSize();
    // the records left before the place still pass; a removed one before it moves it back
    const bool keep = Remembers() && (m_place.offset <= off || off + len <= m_place.offset);
    // With the place at 120, removing a 40-byte record at 60 moves it to 80. If the removed record
    // spans the place, keep is false and this value goes unused.
    const size_t place = m_place.offset <= off ? m_place.offset : m_place.offset - len;
    auto* d = Bytes();
    std::memmove (d + off, d + off + len, old - off - len);
    MemoryBlock::setSize (old - len, false);
    keep ? Remember (place, m_place.below) : Forget();
    return (CScoreItem*) (Bytes() + off);
}

int CItemBuffer::CountItems() const
{
    int n = 0;
    for (size_t off = 0; off + kBarItemHeaderSize <= getSize();)
    {
        const CBarItem* r = At (*this, off);
        // A damaged record ends the count and is not counted itself.
        if (r->m_status == EOB_OBJ || ! StepOk (*this, off, r->m_length))
            break;
        ++n;
        off += (size_t) r->m_length;
    }
    return n;
}

bool CItemBuffer::CopyTo (CItemBuffer& dst) const
{
    dst.setSize (getSize(), false);
    if (getSize() > 0)
        std::memcpy (dst.getData(), getData(), getSize());
    return true;
}
