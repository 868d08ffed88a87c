#include "tasks/SavedRecords.h"
#include <algorithm>
#include <cstring>
#include "score/CItemBuffer.h"

namespace SavedRecords
{
namespace
{
// byte ranges of a record that say where it stands, not what it holds
struct TRange
{
    size_t start, end;
};
// the array-item number, then the item buffer, the track and the score of a track bar
constexpr TRange kTrkBarPlace[] = { { 12, 14 }, { kTrkBarItemsOffset, kTrkBarItemsOffset + 8 }, { 42, 46 }, { 70, 78 } };
// the number, then the items, the links into them and the system (the pending item stays in)
constexpr TRange kBarPlace[] = { { 12, 14 }, { kBarItemsOffset, 200 }, { 208, 216 } };
// the number alone; for a system also its staves pointer, the staves compared by content
constexpr TRange kPagePlace[] = { { 12, 14 } };
constexpr TRange kLinePlace[] = { { 12, 14 }, { kStavesOffset, kStavesOffset + 8 } };
constexpr size_t kArrayFlagsOffset = 14;
KS_PIN_OFFSET (CArrayItem, m_flags, kArrayFlagsOffset)
KS_PIN_OFFSET (CTrkBar, m_track, 42)
KS_PIN_OFFSET (CTrkBar, m_pScore, 70)
KS_PIN_OFFSET (CBar, m_pLine, 192)
KS_PIN_OFFSET (CBar, m_pPendingItem, 200)
KS_PIN_OFFSET (CBar, m_pScore, 208)
KS_PIN_OFFSET (CTrack, m_trkBars, kTrackBarsStart)
KS_PIN_OFFSET (CLine, m_pStaves, kStavesOffset)
static_assert (CLine::kLength == kStavesOffset + 8, "the staves pointer closes the system record");

template <typename T, size_t N>
bool SameBytes (const T& a, const T& b, const TRange (&place)[N])
{
    uint8_t x[sizeof (T)], y[sizeof (T)];
    std::memcpy (x, (const void*) &a, sizeof (T));
    std::memcpy (y, (const void*) &b, sizeof (T));
    for (const TRange& r : place)
    {
        std::fill (x + r.start, x + r.end, 0);
        std::fill (y + r.start, y + r.end, 0);
    }
    x[kArrayFlagsOffset] &= (uint8_t) ~CArrayItem::kLastFlag;
    y[kArrayFlagsOffset] &= (uint8_t) ~CArrayItem::kLastFlag;
    // the dispatch pointer is the class's, the same for both
    return std::memcmp (x + 8, y + 8, sizeof (T) - 8) == 0;
}

const uint8_t* BytesOf (const void* record) { return static_cast<const uint8_t*> (record); }
} // namespace

bool SameItems (const CItemBuffer* a, const CItemBuffer* b)
{
    const size_t na = a != nullptr ? a->getSize() : 0, nb = b != nullptr ? b->getSize() : 0;
    return na == nb && (na == 0 || std::memcmp (a->getData(), b->getData(), na) == 0);
}

bool SameTrkBar (const CTrkBar& a, const CTrkBar& b)
{
    return SameBytes (a, b, kTrkBarPlace) && SameItems (ItemsOfTrkBarBytes (BytesOf (&a)), ItemsOfTrkBarBytes (BytesOf (&b)));
}

bool SameBar (const CBar& a, const CBar& b)
{
    return SameBytes (a, b, kBarPlace) && SameItems (ItemsOfBarBytes (BytesOf (&a)), ItemsOfBarBytes (BytesOf (&b)));
}

bool SamePage (const CPage& a, const CPage& b) { return SameBytes (a, b, kPagePlace); }

bool SameStaves (const CStaffArray* a, const CStaffArray* b)
{
    const int n = a != nullptr ? a->size() : 0;
    if (n != (b != nullptr ? b->size() : 0))
        return false;
    return n == 0 || std::memcmp ((const void*) a->GetData(), (const void*) b->GetData(), sizeof (CStaff) * (size_t) n) == 0;
}

bool SameSystem (const CLine& a, const CLine& b)
{
    return SameBytes (a, b, kLinePlace) && SameStaves (a.m_pStaves, b.m_pStaves);
}

void CopyTrackData (const CTrackArray& tracks, TTrackData& out)
{
    out.clear();
    out.reserve ((size_t) tracks.size());
    for (int t = 0; t < tracks.size(); ++t)
    {
        const uint8_t* bytes = BytesOf (&tracks[t]);
        std::vector<uint8_t> data (kTrackDataBytes);
        std::copy (bytes + kTrackBarsEnd, bytes + CTrack::kLength,
                   std::copy (bytes + kTrackDataStart, bytes + kTrackBarsStart, data.begin()));
        out.emplace_back (t, std::move (data));
    }
}

void KeepChangedTrackData (TTrackData& copies, const CTrackArray& tracks)
{
    const auto same = [&tracks] (const std::pair<int, std::vector<uint8_t>>& copy) {
        if (copy.first >= tracks.size())
            return false;
        const uint8_t* bytes = BytesOf (&tracks[copy.first]);
        const uint8_t* data = copy.second.data();
        constexpr size_t head = kTrackBarsStart - kTrackDataStart;
        return std::memcmp (bytes + kTrackDataStart, data, head) == 0
            && std::memcmp (bytes + kTrackBarsEnd, data + head, CTrack::kLength - kTrackBarsEnd) == 0;
    };
    copies.erase (std::remove_if (copies.begin(), copies.end(), same), copies.end());
}

void SwapTrackData (TTrackData& copies, CTrackArray& tracks)
{
    for (auto& [t, data] : copies)
        if (t < tracks.size())
        {
            auto* bytes = static_cast<uint8_t*> (static_cast<void*> (&tracks[t]));
            std::swap_ranges (bytes + kTrackBarsEnd, bytes + CTrack::kLength,
                              std::swap_ranges (bytes + kTrackDataStart, bytes + kTrackBarsStart, data.begin()));
        }
}

size_t TrackDataBytes (const TTrackData& copies)
{
    size_t n = 0;
    for (const auto& c : copies)
        n += c.second.size();
    return n;
}

namespace
{
constexpr uint32_t kInItems = 0x80000000u;

void PutWord (std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[sizeof (v)];
    std::memcpy (b, &v, sizeof (v));
    out.insert (out.end(), b, b + sizeof (v));
}

uint32_t GetWord (const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

// Appends the spans where a and b (n bytes each) differ, their offsets from `base` and tagged,
// with a's bytes.
void AddSpans (std::vector<uint8_t>& out, const uint8_t* a, const uint8_t* b, size_t n, size_t base, uint32_t tag)
{
    // bytes that agree between two differences join them when that is cheaper than a new span
    constexpr size_t kJoin = 2 * sizeof (uint32_t);
    size_t i = 0;
    while (i < n)
    {
        if (a[i] == b[i])
        {
            ++i;
            continue;
        }
        size_t end = i + 1, same = 0;
        for (size_t j = end; j < n && same <= kJoin; ++j)
        {
            if (a[j] == b[j])
                ++same;
            else
            {
                end = j + 1;
                same = 0;
            }
        }
        PutWord (out, (uint32_t) (base + i) | tag);
        PutWord (out, (uint32_t) (end - i));
        out.insert (out.end(), a + i, a + end);
        i = end;
    }
}

void SwapSpans (std::vector<uint8_t>& spans, uint8_t* record, size_t recordSize, CItemBuffer* items)
{
    uint8_t* p = spans.data();
    const uint8_t* end = p + spans.size();
    // the last flag says where the record stands: the live one's stays
    const uint8_t flags = record[kArrayFlagsOffset];
    const size_t itemsSize = items != nullptr ? items->getSize() : 0;
    while (p < end)
    {
        const uint32_t at = GetWord (p), n = GetWord (p + sizeof (uint32_t));
        p += 2 * sizeof (uint32_t);
        const bool inItems = (at & kInItems) != 0;
        const size_t offset = at & ~kInItems;
        // a record that is not the one patched is left alone rather than written past
        jassert (offset + n <= (inItems ? itemsSize : recordSize));
        if (offset + n <= (inItems ? itemsSize : recordSize))
        {
            uint8_t* to = (inItems ? static_cast<uint8_t*> (items->getData()) : record) + offset;
            std::swap_ranges (to, to + n, p);
        }
        p += n;
    }
    record[kArrayFlagsOffset] = (uint8_t) ((record[kArrayFlagsOffset] & ~CArrayItem::kLastFlag) | (flags & CArrayItem::kLastFlag));
}

bool PatchItems (const CItemBuffer* saved, const CItemBuffer* live, std::vector<uint8_t>& out)
{
    const size_t n = saved != nullptr ? saved->getSize() : 0;
    if (n != (live != nullptr ? live->getSize() : 0))
        return false;
    if (n > 0)
        AddSpans (out, static_cast<const uint8_t*> (saved->getData()), static_cast<const uint8_t*> (live->getData()), n,
                     0, kInItems);
    return true;
}
} // namespace

bool PatchTrkBar (const CTrkBar& saved, const CTrkBar& live, TRecordPatch& out)
{
    if (! PatchItems (ItemsOfTrkBarBytes (BytesOf (&saved)), ItemsOfTrkBarBytes (BytesOf (&live)), out.spans))
        return false;
    // where the record stands is the live one's: the saved copy takes it before the two are compared
    uint8_t x[sizeof (CTrkBar)], y[sizeof (CTrkBar)];
    std::memcpy (x, (const void*) &saved, sizeof (CTrkBar));
    std::memcpy (y, (const void*) &live, sizeof (CTrkBar));
    for (const TRange& r : kTrkBarPlace)
        std::copy (y + r.start, y + r.end, x + r.start);
    x[kArrayFlagsOffset] = (uint8_t) ((x[kArrayFlagsOffset] & ~CArrayItem::kLastFlag) | (y[kArrayFlagsOffset] & CArrayItem::kLastFlag));
    AddSpans (out.spans, x + 8, y + 8, sizeof (CTrkBar) - 8, 8, 0);
    return true;
}

bool PatchBar (const uint8_t* savedData, const CItemBuffer* savedItems, const CBar& live, TRecordPatch& out)
{
    if (! PatchItems (savedItems, live.m_pItems, out.spans))
        return false;
    AddSpans (out.spans, savedData, BytesOf (&live) + kBarDataStart, kBarDataEnd - kBarDataStart, kBarDataStart, 0);
    return true;
}

void SwapTrkBarPatch (TRecordPatch& patch, CTrkBar& live)
{
    SwapSpans (patch.spans, static_cast<uint8_t*> (static_cast<void*> (&live)), sizeof (CTrkBar), live.m_pItems);
}

void SwapBarPatch (TRecordPatch& patch, CBar& live)
{
    auto* bytes = static_cast<uint8_t*> (static_cast<void*> (&live));
    SwapSpans (patch.spans, bytes, sizeof (CBar), live.m_pItems);
    // the links to its ending, number and beat chart point into the items: made again, the
    // data left as the exchange gave it
    const std::vector<uint8_t> data (bytes + kBarDataStart, bytes + kBarDataEnd);
    live.LinkItems();
    std::copy (data.begin(), data.end(), bytes + kBarDataStart);
}

CItemBuffer* ItemsOfBarBytes (const uint8_t* record) { return PointerAt<CItemBuffer> (record, kBarItemsOffset); }

CItemBuffer* ItemsOfTrkBarBytes (const uint8_t* record) { return PointerAt<CItemBuffer> (record, kTrkBarItemsOffset); }
} // namespace SavedRecords
