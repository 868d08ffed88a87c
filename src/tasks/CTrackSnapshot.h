#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "tasks/SavedRecords.h"

class CBarArray;
class CScore;
class CTrackArray;

// The whole track array of a score (every track record with its track bars and items) and
// its measure array, copied before an edit that adds, removes, sets up or re-instruments
// tracks. Exchange swaps the copy with the score's live arrays, so the same call undoes and
// redoes. Once the edit is done, KeepChangesOnly trims the copy to the records the edit
// changed. The copy owns its buffers. Message thread only.
class CTrackSnapshot
{
public:
    CTrackSnapshot();
    ~CTrackSnapshot();
    CTrackSnapshot (const CTrackSnapshot&) = delete;
    CTrackSnapshot& operator= (const CTrackSnapshot&) = delete;

    // Copies both arrays once (later calls keep the first copy); false when a copy could not
    // be made, and then nothing is kept.
    bool Save (CScore& score);
    bool IsSaved() const { return m_tracks != nullptr || m_bTrimmed; }
    // Call with the score as the edit left it (the copy not exchanged): when the edit kept the
    // same tracks in the same order, only the runs of measures and of each track's track bars
    // that differ are kept, with the track records that changed. Exchange then puts those runs
    // in place of the score's own, and the score's numbers are worked out again afterwards
    // (CScore::Renumber). Kept whole otherwise.
    void KeepChangesOnly (CScore& score);
    // Swaps the held arrays (or runs) with the score's; nothing when none are held. The
    // score's cached counts are the task's to exchange.
    void Exchange (CScore& score);
    void Reset();
    // Bytes held by the copies.
    size_t GetBytes() const;

private:
    std::unique_ptr<CTrackArray> m_tracks;
    std::unique_ptr<CBarArray> m_bars;
    bool m_bTrimmed = false;
    SavedRecords::TRun m_barRun;
    std::vector<SavedRecords::TRun> m_trkBarRuns; // one for each track
    // the own data of the tracks whose data changed
    SavedRecords::TTrackData m_trackData;
};
