#include "tasks/CTrackSnapshot.h"
#include <algorithm>
#include <cstring>
#include "app/TError.h"
#include "score/CBar.h"
#include "score/CBarArray.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrackArray.h"
#include "score/CTrkBar.h"
#include "tasks/SavedRecords.h"

using SavedRecords::FreeRun;
using SavedRecords::TRun;
using SavedRecords::RunBytes;
using SavedRecords::SwapRun;
using SavedRecords::TakeChangedRun;

CTrackSnapshot::CTrackSnapshot() = default;
CTrackSnapshot::~CTrackSnapshot() { Reset(); }

bool CTrackSnapshot::Save (CScore& score)
{
    if (IsSaved())
        return true;
    if (score.m_pTracks == nullptr || score.m_pBars == nullptr)
        return false;
    try
    {
        // a record copy shares the item buffers: every copy lets go of them before any takes
        // its own, so that no buffer has two owners even when a copy fails half way
        auto tracks = std::make_unique<CTrackArray> (*score.m_pTracks);
        for (CTrack& t : *tracks)
            for (CTrkBar& tb : t.m_trkBars)
                tb.DetachItems (false);
        for (int i = 0; i < tracks->size(); ++i)
            for (int b = 0; b < (*tracks)[i].m_trkBars.size(); ++b)
                (*score.m_pTracks)[i].m_trkBars[b].CopyItemsTo (&(*tracks)[i].m_trkBars[b]);
        // a measure copy starts without items; CopyTo gives it its own
        auto bars = std::make_unique<CBarArray> (*score.m_pBars);
        for (int b = 0; b < bars->size(); ++b)
            (*score.m_pBars)[b].CopyTo (&(*bars)[b]);
        m_tracks = std::move (tracks);
        m_bars = std::move (bars);
    }
    catch (TError)
    {
        return false;
    }
    return true;
}

void CTrackSnapshot::KeepChangesOnly (CScore& score)
{
    if (m_tracks == nullptr || score.m_pTracks == nullptr || score.m_pBars == nullptr)
        return;
    CTrackArray& saved = *m_tracks;
    const CTrackArray& live = *score.m_pTracks;
    // a track added, removed or moved: the arrays go back whole
    if (saved.size() != live.size())
        return;
    for (int t = 0; t < saved.size(); ++t)
        if (saved[t].m_uniqueId != live[t].m_uniqueId)
            return;
    m_barRun = TakeChangedRun (*m_bars, *score.m_pBars);
    m_trkBarRuns.reserve ((size_t) saved.size());
    for (int t = 0; t < saved.size(); ++t)
        m_trkBarRuns.push_back (TakeChangedRun (saved[t].m_trkBars, live[t].m_trkBars));
    SavedRecords::CopyTrackData (saved, m_trackData);
    SavedRecords::KeepChangedTrackData (m_trackData, live);
    m_tracks.reset();
    m_bars.reset();
    m_bTrimmed = true;
}

void CTrackSnapshot::Exchange (CScore& score)
{
    if (m_bTrimmed)
    {
        // the records come back with the flags they were saved with, anywhere
        score.FlaggedBars().AddAll();
        // the tracks are the ones the edit found: later steps that add or remove tracks are
        // undone before this one
        SwapRun (*score.m_pBars, m_barRun);
        for (size_t t = 0; t < m_trkBarRuns.size() && (int) t < score.m_pTracks->size(); ++t)
            SwapRun ((*score.m_pTracks)[(int) t].m_trkBars, m_trkBarRuns[t]);
        SavedRecords::SwapTrackData (m_trackData, *score.m_pTracks);
        return;
    }
    if (m_tracks == nullptr)
        return;
    score.FlaggedBars().AddAll();
    CTrackArray* liveTracks = score.m_pTracks;
    score.m_pTracks = m_tracks.release();
    m_tracks.reset (liveTracks);
    CBarArray* liveBars = score.m_pBars;
    score.m_pBars = m_bars.release();
    m_bars.reset (liveBars);
}

void CTrackSnapshot::Reset()
{
    m_tracks.reset();
    m_bars.reset();
    FreeRun<CBar> (m_barRun);
    for (TRun& run : m_trkBarRuns)
        FreeRun<CTrkBar> (run);
    m_trkBarRuns.clear();
    m_trackData.clear();
    m_bTrimmed = false;
}

size_t CTrackSnapshot::GetBytes() const
{
    size_t n = 0;
    if (m_tracks != nullptr)
        for (const CTrack& t : *m_tracks)
        {
            n += sizeof (CTrack);
            for (const CTrkBar& tb : t.m_trkBars)
                n += sizeof (CTrkBar) + (tb.m_pItems != nullptr ? tb.m_pItems->getSize() : 0);
        }
    if (m_bars != nullptr)
        for (const CBar& b : *m_bars)
            n += sizeof (CBar) + (b.m_pItems != nullptr ? b.m_pItems->getSize() : 0);
    n += RunBytes<CBar> (m_barRun);
    for (const TRun& run : m_trkBarRuns)
        n += RunBytes<CTrkBar> (run);
    return n + SavedRecords::TrackDataBytes (m_trackData);
}
