/*
 * Builds a small linked score in memory without opening a document: each array is sized before its
 * elements are set up, and the bars are tied to their line last, once that line exists.
 */
#pragma once
#include <memory>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

// A score of `tracks` tracks and `bars` measures in one system on one page.
inline std::unique_ptr<CScore> MakeScore (int tracks, int bars)
{
    auto score = std::make_unique<CScore>();
    CScore* s = score.get();
    s->Tracks().Resize (tracks);
    for (int t = 0; t < tracks; ++t)
    {
        CTrack& tr = s->Tracks()[t];
        tr.Init (s, t);
        tr.m_uniqueId = t;
        tr.SetLast (t == tracks - 1);
        tr.SetNumBars (bars);
        for (int b = 0; b < bars; ++b)
            tr.m_trkBars[b].Init (s, t, b);
    }
    s->Bars().Resize (bars);
    for (int b = 0; b < bars; ++b)
    {
        s->Bars()[b].Init (s, b, 0);
        s->Bars()[b].SetLast (b == bars - 1);
    }
    s->Pages().Resize (1);
    s->Pages()[0].Init (s, 0, 0, 1);
    s->Lines().Resize (1);
    CLine& line = s->Lines()[0];
    line.Init (s, 0, 0, tracks);
    line.m_firstBar = 0;
    line.m_numBars = bars;
    // Each bar keeps the address of an element of Lines(), so that array must have its size before
    // this loop.
    for (auto& bar : s->Bars())
        bar.m_pLine = &line;
    return score;
}
