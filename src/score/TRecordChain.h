#pragma once

#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

class CPage;
class CStaff;
class CTrack;

// The records around one track bar: its score, track, measure, system, page and staff. A
// function that needs them takes this chain (or the records it reads). Any pointer may be null
// for a track bar that is not placed in a score, system or page yet.
struct TRecordChain
{
    CScore* score = nullptr;
    CTrack* track = nullptr;
    CTrkBar* trkBar = nullptr;
    CBar* bar = nullptr;
    CLine* line = nullptr;
    CStaff* staff = nullptr;
    CPage* page = nullptr;
};

// The chain of trkBar: its score's track, measure, the measure's system, and the system's staff
// and page.
inline TRecordChain ChainOf (CTrkBar& trkBar)
{
    TRecordChain c;
    c.trkBar = &trkBar;
    c.score = trkBar.m_pScore;
    if (c.score == nullptr)
        return c;
    c.track = c.score->GetTrack (trkBar.m_track);
    c.bar = c.score->GetBar (trkBar.m_number);
    c.line = c.bar != nullptr ? c.bar->GetLine() : nullptr;
    if (c.line != nullptr)
    {
        c.staff = c.line->GetStaff (trkBar.m_track);
        c.page = c.line->GetPage();
    }
    return c;
}
