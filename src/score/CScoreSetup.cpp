#include "items/CText.h"
#include "score/CScore.h"
#include <cstring>
#include <algorithm>
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CScoreTask.h"

bool CScore::SetupNewScore (int tracks, int bars, bool bFormat)
{
    tracks = std::clamp (tracks, 1, kMaxTracks);
    bars = std::max (bars, 0);
    m_numTracks = tracks;
    m_numBars = bars;
    gScore = this;
    const int B = std::max<int> (1, gEngraver.barsPerLine);
    const int L = gEngraver.linesPerPage;
    int S = std::max (1, bars / B);
    if (B < bars && bars % B != 0)
        ++S;
    int P = std::max (1, 10 / tracks);
    P = std::max (1, std::min (P, L));
    int G = std::max (1, S / P);
    if (P < S && S % P != 0)
        ++G;

    m_pPages->Resize (G);
    for (int i = 0; i < G; ++i)
    {
        const int first = i * P;
        (*m_pPages)[i].Init (this, i, first, first + P >= S ? S - first : P);
    }
    for (auto& b : *m_pBars)
        b.FreeData();
    m_pBars->Resize (bars);
    for (int i = 0; i < bars; ++i)
        (*m_pBars)[i].Init (this, i, 4);
    m_pTracks->Resize (tracks);
    for (int i = 0; i < tracks; ++i)
    {
        CTrack& t = (*m_pTracks)[i];
        t.Init (this, i);
        t.SetNumBars (bars);
        t.m_pScore = this;
        for (int j = 0; j < bars; ++j)
            t.m_trkBars[j].Init (this, i, j);
        t.m_uniqueId = i;
    }
    m_nextUniqueId = std::max (m_nextUniqueId, tracks);
    for (auto& l : *m_pLines)
        l.FreeData();
    m_pLines->Resize (S);
    const int width = GetPageWidth (true) - m_marginLeft - m_marginRight;
    for (int i = 0; i < S; ++i)
    {
        CLine& l = (*m_pLines)[i];
        l.Init (this, i, i / P, tracks);
        l.SetXAndWidth (0, width);
        l.SetVOffset (i == 0 ? 1800 : gEngraver.systemSpace);
        l.m_numBars = i == S - 1 ? bars - i * B : B;
        l.m_numPhysicalBars = l.m_numBars;
    }
    m_scrollLine.FreeData();
    m_scrollLine.Init (this, 0, 0, tracks);
    m_scrollPage.Init (this, 0, 0, 1);
    m_cursor.m_pBar = GetBar (0);
    m_cursor.m_pLine = m_pLines->Get (0);
    m_cursor.m_pTrack = GetTrack (0);
    m_cursor.m_pPage = m_pPages->Get (0);
    Relayout();
    Renumber (false);
    if (bFormat)
    {
        FormatSystems (false, false, 0, nullptr);
        Recalc();
    }
    m_name = juce::translate ("untitled");
    return true;
}

void CScore::RenumberRehearsalMarks (CScoreTask* task)
{
    int c = 0;
    for (auto& bar : *m_pBars)
    {
        CScoreItem* it = nullptr;
        while (bar.GetNextItem (it, 0))
        {
            if (! it->IsRehearsal())
                continue;
            auto* text = static_cast<CText*> (it);
            const int start = text->m_sequenceStart;
            if (start == -1)
                continue;
            // the task saves the measure-level buffers as a whole before text edits
            (void) task;
            if (start > 0)
                c = start - 1;
            text->m_sequenceIndex = (int16_t) c++;
        }
    }
}

void CScore::ToggleBeatChart (bool all)
{
    constexpr uint16_t kBeatChartBit = 0x10;
    CBar* current = GetBar (m_cursor.m_bar);
    if (current == nullptr)
        return;
    const bool on = (current->m_flags & kBeatChartBit) == 0;
    for (int b = all ? 0 : m_cursor.m_bar; b <= (all ? GetNumBars() - 1 : m_cursor.m_bar); ++b)
        if (CBar* bar = GetBar (b))
            bar->m_flags = (uint16_t) (on ? (bar->m_flags | kBeatChartBit) : (bar->m_flags & ~kBeatChartBit));
}
