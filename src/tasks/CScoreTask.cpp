#include "tasks/CScoreTask.h"
#include <algorithm>
#include <cstring>
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

CScoreTask::CScoreTask() = default;

CScoreTask::~CScoreTask()
{
    for (auto* tb : m_savedBars)
        delete tb;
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
    auto* copy = new CTrkBar();
    if (! live->CopyInto (copy))
    {
        delete copy;
        return m_bSavedOK = false;
    }
    m_savedKeys.push_back ({ track, bar });
    m_savedBars.push_back (copy);
    return true;
}

void CScoreTask::UndoRedo()
{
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
