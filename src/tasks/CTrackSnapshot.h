#pragma once
#include <cstddef>
#include <memory>

class CBarArray;
class CScore;
class CTrackArray;

// The whole track array of a score (every track record with its track bars and items) and
// its measure array, copied before an edit that adds, removes, sets up or re-instruments
// tracks. Exchange swaps the copy with the score's live arrays, so the same call undoes and
// redoes. The copy owns its buffers. Message thread only.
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
    bool IsSaved() const { return m_tracks != nullptr; }
    // Swaps the held arrays with the score's; nothing when none are held. The score's cached
    // counts are the task's to exchange.
    void Exchange (CScore& score);
    void Reset();
    // Bytes held by the copies.
    size_t GetBytes() const;

private:
    std::unique_ptr<CTrackArray> m_tracks;
    std::unique_ptr<CBarArray> m_bars;
};
