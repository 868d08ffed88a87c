#include "tasks/CTrackSnapshot.h"
#include "app/TError.h"
#include "score/CBar.h"
#include "score/CBarArray.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrackArray.h"
#include "score/CTrkBar.h"

CTrackSnapshot::CTrackSnapshot() = default;
CTrackSnapshot::~CTrackSnapshot() = default;

bool CTrackSnapshot::Save (CScore& score)
{
    if (m_tracks != nullptr)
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

void CTrackSnapshot::Exchange (CScore& score)
{
    if (m_tracks == nullptr)
        return;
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
    return n;
}
