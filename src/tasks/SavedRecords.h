#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>
#include <algorithm>
#include <cstring>
#include "score/CArray.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrackArray.h"
#include "score/CTrkBar.h"

// Byte places of the measure, track-bar and track records that undo copies and compares, and
// the comparisons that tell an unchanged record from a changed one. Message thread only.
namespace SavedRecords
{
// a measure's plain data: its flags up to its pointers
constexpr size_t kBarDataStart = 16;
constexpr size_t kBarDataEnd = 160;
// where the item-buffer pointers of a measure and a track bar lie in their records
constexpr size_t kBarItemsOffset = 160;
constexpr size_t kTrkBarItemsOffset = 30;
// a track's own data: after the array-item head, up to its end, less its track-bar array
constexpr size_t kTrackDataStart = 16;
constexpr size_t kTrackBarsStart = 7088;
constexpr size_t kTrackBarsEnd = kTrackBarsStart + sizeof (CTrkBarArray);
constexpr size_t kTrackDataBytes = CTrack::kLength - kTrackDataStart - (kTrackBarsEnd - kTrackBarsStart);

// Same items, byte for byte (no buffer and an empty one are the same).
bool SameItems (const CItemBuffer* a, const CItemBuffer* b);
// Same content wherever the record stands: its number, last flag, track, score and the
// addresses of its buffer are left out; the items are compared by their bytes.
bool SameTrkBar (const CTrkBar& a, const CTrkBar& b);
// The same for a measure, whose system pointer and links into its own items are worked out
// again by the score's layout.
bool SameBar (const CBar& a, const CBar& b);

// The own data of tracks (names, voices, staff and playback settings; not their track bars),
// each copy of kTrackDataBytes with the index of its track.
using TTrackData = std::vector<std::pair<int, std::vector<uint8_t>>>;
// Copies every track's data; throws std::bad_alloc when there is no room.
void CopyTrackData (const CTrackArray& tracks, TTrackData& out);
// Drops the copies that equal the data of the track at their index now.
void KeepChangedTrackData (TTrackData& copies, const CTrackArray& tracks);
// Exchanges each copy with the data of the track at its index (indices past the end are
// left alone); the same call undoes and redoes.
void SwapTrackData (TTrackData& copies, CTrackArray& tracks);
size_t TrackDataBytes (const TTrackData& copies);
// The item buffer a record held as raw bytes points at.
CItemBuffer* ItemsOfBarBytes (const uint8_t* record);
CItemBuffer* ItemsOfTrkBarBytes (const uint8_t* record);

// Same page record wherever it stands.
bool SamePage (const CPage& a, const CPage& b);
// Same staves (none and an empty array are the same).
bool SameStaves (const CStaffArray* a, const CStaffArray* b);
// Same system record and staves wherever it stands (the staves' address left out).
bool SameSystem (const CLine& a, const CLine& b);
// where the staves pointer lies in a system record
constexpr size_t kStavesOffset = 132;

// ---- patches: the bytes in which a record differs from the one it stands for

// A changed track bar or measure held as the spans where its bytes (its place in the score
// left out) and its items differ from the live record's, each with the saved bytes: exchanged
// with the live record's, so the same call undoes and redoes. Each span is its offset (the top
// bit set for one in the items), its length, then its bytes.
struct TRecordPatch
{
    int track = 0;
    int bar = 0;
    std::vector<uint8_t> spans;
    size_t Bytes() const { return sizeof (TRecordPatch) + spans.size(); }
};
// The patch of a saved track bar against the live one; false when their items differ in size.
bool PatchTrkBar (const CTrkBar& saved, const CTrkBar& live, TRecordPatch& out);
// The same for a measure's plain data (kBarDataStart to kBarDataEnd, as saved) and items.
bool PatchBar (const uint8_t* savedData, const CItemBuffer* savedItems, const CBar& live, TRecordPatch& out);
// Exchanges a track bar's patch with the live record's bytes: undo and redo alike.
void SwapTrkBarPatch (TRecordPatch& patch, CTrkBar& live);
// The same for a measure, whose links into its items are made again.
void SwapBarPatch (TRecordPatch& patch, CBar& live);

// ---- runs: the records of one array that an edit changed

// `held` records from index `first` on, to stand in place of the `live` records the array
// holds there; as raw records, owning their item buffers.
struct TRun
{
    int first = 0;
    int held = 0;
    int live = 0;
    std::vector<uint8_t> records;
};

inline bool Same (const CTrkBar& a, const CTrkBar& b) { return SameTrkBar (a, b); }
inline bool Same (const CBar& a, const CBar& b) { return SameBar (a, b); }
inline bool Same (const CPage& a, const CPage& b) { return SamePage (a, b); }
inline bool Same (const CLine& a, const CLine& b) { return SameSystem (a, b); }
// Lets a record in an array forget what it owns, which moved out with its bytes.
inline void Forget (CTrkBar& r) { r.m_pItems = nullptr; }
inline void Forget (CBar& r) { r.m_pItems = nullptr; }
inline void Forget (CPage&) {}
inline void Forget (CLine& r) { r.m_pStaves = nullptr; }
template <typename P>
P* PointerAt (const uint8_t* record, size_t offset)
{
    P* p = nullptr;
    std::memcpy ((void*) &p, record + offset, sizeof (p));
    return p;
}
// Frees what a raw record owns, and counts its bytes.
inline void FreeOwned (const CTrkBar*, const uint8_t* bytes) { delete ItemsOfTrkBarBytes (bytes); }
inline void FreeOwned (const CBar*, const uint8_t* bytes) { delete ItemsOfBarBytes (bytes); }
inline void FreeOwned (const CPage*, const uint8_t*) {}
inline void FreeOwned (const CLine*, const uint8_t* bytes) { delete PointerAt<CStaffArray> (bytes, kStavesOffset); }
inline size_t OwnedBytes (const CTrkBar*, const uint8_t* bytes)
{
    const CItemBuffer* items = ItemsOfTrkBarBytes (bytes);
    return items != nullptr ? items->getSize() : 0;
}
inline size_t OwnedBytes (const CBar*, const uint8_t* bytes)
{
    const CItemBuffer* items = ItemsOfBarBytes (bytes);
    return items != nullptr ? items->getSize() : 0;
}
inline size_t OwnedBytes (const CPage*, const uint8_t*) { return 0; }
inline size_t OwnedBytes (const CLine*, const uint8_t* bytes)
{
    const CStaffArray* staves = PointerAt<CStaffArray> (bytes, kStavesOffset);
    return staves != nullptr ? sizeof (CStaff) * (size_t) staves->size() : 0;
}

// The run of `saved` (the array before the edit) that differs from `live` (after it): the
// records past their common start and before their common end, moved out of `saved`, which
// no longer owns their items.
template <typename T>
TRun TakeChangedRun (CArray<T>& saved, const CArray<T>& live)
{
    const int n0 = saved.size(), n1 = live.size(), common = std::min (n0, n1);
    int first = 0;
    while (first < common && Same (saved[first], live[first]))
        ++first;
    int tail = 0;
    while (tail < common - first && Same (saved[n0 - 1 - tail], live[n1 - 1 - tail]))
        ++tail;
    TRun run;
    run.first = first;
    run.held = n0 - first - tail;
    run.live = n1 - first - tail;
    run.records.resize (sizeof (T) * (size_t) run.held);
    if (run.held > 0)
        std::memcpy (run.records.data(), (const void*) (saved.GetData() + first), run.records.size());
    for (int i = first; i < first + run.held; ++i)
        Forget (saved[i]);
    return run;
}

// Puts the run's records in place of the array's records it stands for and keeps those
// instead, so the same call undoes and redoes. Records move by their bytes, items with them;
// their numbers and last flags are the score's to work out again (CScore::Renumber).
template <typename T>
void SwapRun (CArray<T>& array, TRun& run)
{
    std::vector<uint8_t> out (sizeof (T) * (size_t) run.live);
    if (run.live > 0)
        std::memcpy (out.data(), (const void*) (array.GetData() + run.first), out.size());
    for (int i = run.first; i < run.first + run.live; ++i)
        Forget (array[i]);
    if (run.held > run.live)
        array.InsertCopies (run.first + run.live, T(), run.held - run.live);
    else if (run.held < run.live)
        array.RemoveRange (run.first + run.held, run.live - run.held);
    // over the records' bytes, their dispatch pointer kept
    for (int i = 0; i < run.held; ++i)
        std::memcpy ((uint8_t*) (void*) &array[run.first + i] + 8, run.records.data() + sizeof (T) * (size_t) i + 8,
                     sizeof (T) - 8);
    run.records = std::move (out);
    std::swap (run.held, run.live);
}

template <typename T>
void FreeRun (TRun& run)
{
    for (int i = 0; i < run.held; ++i)
        FreeOwned ((const T*) nullptr, run.records.data() + sizeof (T) * (size_t) i);
    run = TRun();
}

template <typename T>
size_t RunBytes (const TRun& run)
{
    size_t n = run.records.size();
    for (int i = 0; i < run.held; ++i)
        n += OwnedBytes ((const T*) nullptr, run.records.data() + sizeof (T) * (size_t) i);
    return n;
}
} // namespace SavedRecords
