#include "score/RespaceCharts.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CBeatChart.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PlacedBySlot.h"
#include "score/ScoreGlobals.h"

namespace
{
// Where PutInputs and PutOutputs send the bytes they take: to the end of a list, or against a
// list taken before.
struct TAppend
{
    std::vector<uint8_t>& out;
    void operator() (const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*> (p);
        out.insert (out.end(), b, b + n);
    }
};

struct TCompare
{
    const uint8_t* at;
    const uint8_t* end;
    bool same = true;
    void operator() (const void* p, size_t n)
    {
        if (same && ((size_t) (end - at) < n || (n > 0 && std::memcmp (at, p, n) != 0)))
            same = false;
        if (same)
            at += n;
    }
    bool AllSame() const { return same && at == end; }
};

template <typename Sink, typename T>
void PutValue (Sink& out, const T& v)
{
    out (&v, sizeof (T));
}

template <typename Sink>
void PutBuffer (Sink& out, const CItemBuffer* items)
{
    const size_t n = items != nullptr ? items->getSize() : 0;
    PutValue (out, n);
    if (n > 0)
        out (items->getData(), n);
}

// The measure's own settings that a build of its chart reads.
template <typename Sink>
void PutMeasureSettings (const CBar& bar, Sink& out)
{
    PutValue (out, bar.m_flags);
    PutValue (out, bar.m_meter);
    PutValue (out, bar.m_actualClocks);
    PutValue (out, bar.m_leftGap);
    PutValue (out, (uint8_t) (bar.m_width == 0));
}

// The measure's items but its chart.
template <typename Sink>
void PutOtherItems (CBar& bar, Sink& out)
{
    for (CScoreItem* it = nullptr; bar.GetNextItem (it, 0);)
        if (! it->IsBeatChart())
            out (it, (size_t) it->GetLength());
}

// For each track bar of the row: whether it is there and, when it is, whether the system shows
// its staff, then what put writes of it.
template <typename Sink, typename Put>
void PutEachTrkBar (const CBar& bar, const std::vector<CTrkBar*>& row, Sink& out, Put put)
{
    const CLine* line = bar.GetLine();
    for (size_t t = 0; t < row.size(); ++t)
    {
        const CTrkBar* tb = row[t];
        PutValue (out, (uint8_t) (tb != nullptr));
        if (tb == nullptr)
            continue;
        PutValue (out, (uint8_t) (line == nullptr || line->IsStaffVisible ((int) t)));
        put (t, *tb);
    }
}

// Everything a build of the measure's chart reads but the chart it replaces: the measure's
// settings, which of its staves the system shows, its track bars whole and its other items.
template <typename Sink>
void PutInputs (CBar& bar, const std::vector<CTrkBar*>& row, Sink& out)
{
    PutValue (out, bar.m_number);
    PutMeasureSettings (bar, out);
    PutEachTrkBar (bar, row, out, [&out] (size_t, const CTrkBar& tb) {
        out (reinterpret_cast<const uint8_t*> (&tb) + 8, sizeof (CTrkBar) - 8);
        PutBuffer (out, const_cast<CTrkBar&> (tb).GetItems());
    });
    PutOtherItems (bar, out);
}

// What the build writes of the measure besides its track bars: the chart among its items, the
// chart's width and the first slot's space.
template <typename Sink>
void PutOutputs (const CBar& bar, Sink& out)
{
    PutBuffer (out, bar.m_pItems);
    PutValue (out, bar.m_bcWidth);
    PutValue (out, bar.m_firstSlotSpace);
}

// What PutInputs takes but the measure's number and where its track bars' items lie, with the
// clefs, keys, flags and sizes of the staves the system gives it: two measures alike in these
// get one chart from a build.
template <typename Sink>
void PutContent (CBar& bar, const std::vector<CTrkBar*>& row, Sink& out)
{
    PutMeasureSettings (bar, out);
    constexpr size_t kNumber = 12, kItems = 30, kAfterItems = 38; // CTrkBar's m_number, m_pItems
    PutEachTrkBar (bar, row, out, [&] (size_t t, const CTrkBar& trkBar) {
        const CTrkBar* tb = &trkBar;
        if (const CStaff* staff = bar.GetStaff ((int) t))
        {
            for (int r = 0; r < 8; ++r)
                PutValue (out, staff->GetClef (r));
            PutValue (out, staff->GetKey());
            PutValue (out, staff->m_flags);
            PutValue (out, staff->GetFontSize());
            PutValue (out, staff->GetSpacing());
        }
        const auto* r = reinterpret_cast<const uint8_t*> (tb);
        out (r + 8, kNumber - 8);
        out (r + kNumber + 2, kItems - kNumber - 2);
        out (r + kAfterItems, sizeof (CTrkBar) - kAfterItems);
        PutBuffer (out, const_cast<CTrkBar*> (tb)->GetItems());
    });
    PutOtherItems (bar, out);
}

// Whether the build reads nothing of the measure but what PutInputs takes: no grace note, no
// item on a second staff, no item placed by slot, no slurred note.
bool ReadsOnlyItsInputs (CScore& score, const std::vector<CTrkBar*>& row)
{
    for (size_t t = 0; t < row.size(); ++t)
    {
        CTrkBar* tb = row[t];
        if (tb == nullptr || tb->HoldsNoItems())
            continue;
        const CTrack* track = score.GetTrack ((int) t);
        if (track == nullptr || track->GetNumStaves() != 1 || tb->m_ossiaAbove > 0 || tb->m_ossiaBelow > 0)
            return false;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            const auto* bi = static_cast<const CBarItem*> (it);
            if (IsPlacedBySlot (bi->GetStatus()) || bi->GetStaff() != 0 || bi->IsGrace())
                return false;
            if (! it->IsNote())
                continue;
            const auto* note = static_cast<const CRawNote*> (it);
            if (note->HasStartSlur() || note->HasEndSlur())
                return false;
            for (int k = 0; k < note->GetNumParts(); ++k)
                if (note->GetHead (k)->GetStaff() != 0)
                    return false;
        }
    }
    return true;
}

// What a build leaves besides the bytes it writes: the measure's links.
void KeepChart (CBar& bar) { bar.LinkItems(); }

} // namespace

CRespaceCharts::CRespaceCharts (CScore& score, const TLayoutContext& lc) : m_score (score), m_layout (lc), m_kept ((size_t) std::max (0, score.GetNumBars())) {}

bool CRespaceCharts::BuildFirst (CBar& bar)
{
    const int n = bar.m_number;
    if (n < 0 || n >= (int) m_kept.size() || m_score.GetBar (n) != &bar || (bar.m_flags & CBar::kLocked) != 0)
        return bar.BuildBeatChart (m_layout, true);
    m_kept[(size_t) n] = {};
    m_score.GetTrkBarRow (n, m_row);
    const size_t at = m_bytes.size();
    TAppend before { m_bytes };
    PutInputs (bar, m_row, before);
    if (TakeFromPattern (bar, at))
        return true;
    if (! bar.BuildBeatChart (m_layout, true))
    {
        m_bytes.resize (at);
        return false;
    }
    TCompare after { m_bytes.data() + at, m_bytes.data() + m_bytes.size() };
    PutInputs (bar, m_row, after);
    if (! after.AllSame() || ! ReadsOnlyItsInputs (m_score, m_row))
    {
        m_bytes.resize (at);
        return true;
    }
    TAppend outputs { m_bytes };
    PutOutputs (bar, outputs);
    m_kept[(size_t) n] = { at, m_bytes.size() };
    AddPattern (bar);
    // room for as much again in every measure: a long score would copy the list many times
    if (at == 0)
        m_bytes.reserve (m_bytes.size() * m_kept.size() * 5 / 4);
    return true;
}

bool CRespaceCharts::TakeFromPattern (CBar& bar, size_t inputs)
{
    m_content.clear();
    TAppend content { m_content };
    PutContent (bar, m_row, content);
    m_contentHash = std::hash<std::string_view> {} (std::string_view (reinterpret_cast<const char*> (m_content.data()), m_content.size()));
    const auto found = m_patternsByHash.find (m_contentHash);
    if (found == m_patternsByHash.end())
        return false;
    const TPattern& p = m_patterns[found->second];
    if (p.contentSize != m_content.size() || std::memcmp (m_patternBytes.data() + p.content, m_content.data(), m_content.size()) != 0)
        return false;
    // as the build: the measure linked, its chart replaced
    bar.LinkItems();
    const bool added = bar.AddItem (reinterpret_cast<const CScoreItem*> (m_patternBytes.data() + p.chart)) != nullptr;
    bar.LinkItems();
    if (! added)
        return false;
    bar.m_bcWidth = p.bcWidth;
    bar.m_firstSlotSpace = p.firstSlotSpace;
    KeepChart (bar);
    TAppend outputs { m_bytes };
    PutOutputs (bar, outputs);
    m_kept[(size_t) bar.m_number] = { inputs, m_bytes.size() };
    CheckAsBuilt (bar, inputs, m_bytes.size());
    return true;
}

void CRespaceCharts::CheckAsBuilt (CBar& bar, size_t inputs, size_t end)
{
#if JUCE_DEBUG
    bar.BuildBeatChart (m_layout, true);
    TCompare rebuilt { m_bytes.data() + inputs, m_bytes.data() + end };
    PutInputs (bar, m_row, rebuilt);
    PutOutputs (bar, rebuilt);
    jassert (rebuilt.AllSame());
#else
    (void) bar, (void) inputs, (void) end;
#endif
}

void CRespaceCharts::AddPattern (CBar& bar)
{
    CBeatChart* chart = bar.GetBeatChart();
    if (chart == nullptr || m_patternsByHash.count (m_contentHash) != 0)
        return;
    TPattern p;
    p.content = m_patternBytes.size();
    m_patternBytes.insert (m_patternBytes.end(), m_content.begin(), m_content.end());
    p.contentSize = m_content.size();
    // the chart is read in place as a record, which must stand aligned
    m_patternBytes.resize ((m_patternBytes.size() + 7) & ~size_t (7));
    p.chart = m_patternBytes.size();
    const auto* c = reinterpret_cast<const uint8_t*> (chart);
    m_patternBytes.insert (m_patternBytes.end(), c, c + chart->GetLength());
    p.end = m_patternBytes.size();
    p.bcWidth = bar.m_bcWidth;
    p.firstSlotSpace = bar.m_firstSlotSpace;
    m_patternsByHash.emplace (m_contentHash, m_patterns.size());
    m_patterns.push_back (p);
}

bool CRespaceCharts::BuildSecond (CBar& bar)
{
    if ((bar.m_flags & CBar::kLocked) != 0)
        return true; // a build leaves a locked measure alone
    const int n = bar.m_number;
    if (n < 0 || n >= (int) m_kept.size() || m_score.GetBar (n) != &bar || m_kept[(size_t) n].end == 0)
    {
        ++m_rebuilt;
        return bar.BuildBeatChart (m_layout, true);
    }
    const TKept k = m_kept[(size_t) n];
    m_score.GetTrkBarRow (n, m_row);
    TCompare now { m_bytes.data() + k.inputs, m_bytes.data() + k.end };
    PutInputs (bar, m_row, now);
    PutOutputs (bar, now);
    if (! now.AllSame())
    {
        ++m_rebuilt;
        return bar.BuildBeatChart (m_layout, true);
    }
    KeepChart (bar);
    CheckAsBuilt (bar, k.inputs, k.end);
    return true;
}

std::vector<uint8_t> LaidOutBytes (CScore& score)
{
    std::vector<uint8_t> bytes;
    TAppend out { bytes };
    // past each record's table pointer
    const auto putRecord = [&out] (const auto* r) { out (reinterpret_cast<const uint8_t*> (r) + 8, sizeof (*r) - 8); };
    for (int i = 0; i < score.GetPageCount(); ++i)
        if (const CPage* page = score.GetPage (i))
            putRecord (page);
    for (int i = 0; i < score.GetLineCount(); ++i)
        if (const CLine* line = score.GetLine (i))
        {
            putRecord (line);
            for (int k = 0; k < line->m_numStaves; ++k)
                if (const CStaff* staff = line->GetStaff (k))
                    putRecord (staff);
        }
    for (int b = 0; b < score.GetNumBars(); ++b)
    {
        CBar* bar = score.GetBar (b);
        putRecord (bar);
        PutBuffer (out, bar->m_pItems);
        for (int t = 0; t < score.GetNumTracks(); ++t)
            if (CTrkBar* tb = score.GetTrkBar (t, b))
            {
                putRecord (tb);
                PutBuffer (out, tb->GetItems());
            }
    }
    PutValue (out, score.m_totalTime);
    out (score.m_tempoMap.GetData(), score.m_tempoMap.GetSize());
    return bytes;
}

std::vector<int32_t> PagePassHistory (CScore& score)
{
    std::vector<int32_t> out;
    for (int i = 0; i < score.GetLineCount(); ++i)
        if (const CLine* line = score.GetLine (i))
        {
            out.push_back (line->m_vOffset);
            out.push_back (line->m_bFirstOnPage);
        }
    out.push_back (-1);
    for (int i = 0; i < score.GetPageCount(); ++i)
        if (const CPage* page = score.GetPage (i))
            out.push_back (page->m_isBlank);
    return out;
}

namespace
{
thread_local CPagePassWatch* tPagePassWatch = nullptr;
} // namespace

CPagePassWatch::CPagePassWatch() : m_saved (tPagePassWatch) { tPagePassWatch = this; }

CPagePassWatch::~CPagePassWatch() { tPagePassWatch = m_saved; }

void CPagePassWatch::Starting (CScore& score)
{
    if (tPagePassWatch != nullptr)
        tPagePassWatch->m_start = PagePassHistory (score);
}
