#include "tasks/CScoreTask.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

CScoreTask::CScoreTask() = default;

CScoreTask::~CScoreTask()
{
    for (auto* tb : m_savedBars)
        delete tb;
    for (auto& m : m_savedMeasures)
        delete m.items;
    if (m_pScore != nullptr && m_pScore->GetCurrentTask() == this)
        m_pScore->SetCurrentTask (nullptr);
}

void CScoreTask::Begin (CScore* score, const juce::String& name)
{
    m_pScore = score;
    m_name = name;
    if (score != nullptr)
        score->SetCurrentTask (this);
}

bool CScoreTask::SaveTrkBar (int track, int bar)
{
    for (const auto& k : m_savedKeys)
        if (k.track == track && k.bar == bar)
            return true;
    CTrkBar* live = m_pScore != nullptr ? m_pScore->GetTrkBar (track, bar) : nullptr;
    if (live == nullptr)
        return m_bSavedOK = false;
    // the whole record (staff map included), then its own copy of the items
    auto* copy = new CTrkBar();
    std::memcpy ((void*) copy, (const void*) live, sizeof (CTrkBar));
    copy->m_pItems = nullptr;
    if (! live->CopyItemsTo (copy))
    {
        delete copy;
        return m_bSavedOK = false;
    }
    m_savedKeys.push_back ({ track, bar });
    m_savedBars.push_back (copy);
    return true;
}

namespace
{
// the measure's plain data: its flags (offset 16) up to its pointers (offset 160), both
// pinned by the record's layout
constexpr size_t kBarDataStart = 16;
constexpr size_t kBarDataEnd = 160;
} // namespace

bool CScoreTask::SaveTrkBars (int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    if (m_pScore == nullptr)
        return m_bSavedOK = false;
    bool ok = true;
    firstTrack = std::max (0, firstTrack);
    firstBar = std::max (0, firstBar);
    lastTrack = std::min (lastTrack, m_pScore->GetNumTracks() - 1);
    lastBar = std::min (lastBar, m_pScore->GetNumBars() - 1);
    for (int t = firstTrack; t <= lastTrack; ++t)
        for (int b = firstBar; b <= lastBar; ++b)
            ok = SaveTrkBar (t, b) && ok;
    return ok;
}

bool CScoreTask::SaveBar (int bar)
{
    for (const auto& m : m_savedMeasures)
        if (m.bar == bar)
            return true;
    CBar* live = m_pScore != nullptr ? m_pScore->GetBar (bar) : nullptr;
    if (live == nullptr)
        return m_bSavedOK = false;
    TSavedBar saved { bar, {}, nullptr };
    const auto* bytes = reinterpret_cast<const uint8_t*> (static_cast<const void*> (live));
    saved.data.assign (bytes + kBarDataStart, bytes + kBarDataEnd);
    if (live->m_pItems != nullptr)
    {
        saved.items = new CItemBuffer();
        if (! live->m_pItems->CopyTo (*saved.items))
        {
            delete saved.items;
            return m_bSavedOK = false;
        }
    }
    m_savedMeasures.push_back (std::move (saved));
    return true;
}

bool CScoreTask::SaveAll()
{
    if (m_pScore == nullptr)
        return m_bSavedOK = false;
    bool ok = true;
    for (int b = 0; b < m_pScore->GetNumBars(); ++b)
        ok = SaveBar (b) && ok;
    return SaveTrkBars (0, 0, m_pScore->GetNumTracks() - 1, m_pScore->GetNumBars() - 1) && ok;
}

void CScoreTask::UndoRedo()
{
    for (auto& m : m_savedMeasures)
        if (CBar* live = m_pScore->GetBar (m.bar))
        {
            auto* bytes = reinterpret_cast<uint8_t*> (static_cast<void*> (live));
            std::swap_ranges (m.data.begin(), m.data.end(), bytes + kBarDataStart);
            // by value: the packed record's pointer is not aligned for a reference
            CItemBuffer* const items = live->m_pItems;
            live->m_pItems = m.items;
            m.items = items;
        }
    for (size_t i = 0; i < m_savedKeys.size(); ++i)
        if (CTrkBar* live = m_pScore->GetTrkBar (m_savedKeys[i].track, m_savedKeys[i].bar))
        {
            // the contents, item buffer pointer included, change places; the live record
            // keeps its place in the score (number, last flag, score, track)
            CTrkBar* saved = m_savedBars[i];
            const int16_t number = live->m_number;
            const uint8_t last = live->CArrayItem::m_flags & CArrayItem::kLastFlag;
            CScore* score = live->m_pScore;
            const int32_t track = live->m_track;
            uint8_t tmp[sizeof (CTrkBar)];
            std::memcpy (tmp, (const void*) live, sizeof (CTrkBar));
            std::memcpy ((void*) live, (const void*) saved, sizeof (CTrkBar));
            std::memcpy ((void*) saved, tmp, sizeof (CTrkBar));
            live->m_number = number;
            live->SetLast (last != 0);
            live->m_pScore = score;
            live->m_track = track;
        }
}
