#pragma once
#include "score/CScoreItem.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

// The current-record chain as it stood when this was made.
struct TCurrentRecords
{
    CScore* score = gScore;
    CPage* page = gPage;
    CLine* line = gLine;
    CBar* bar = gBar;
    CTrkBar* trkBar = gTrkBar;
    CTrack* track = gTrack;
    CStaff* staff = gStaff;
    void Restore() const
    {
        gScore = score;
        gPage = page;
        gLine = line;
        gBar = bar;
        gTrkBar = trkBar;
        gTrack = track;
        gStaff = staff;
    }
    bool AreCurrent() const
    {
        return score == gScore && page == gPage && line == gLine && bar == gBar && trkBar == gTrkBar && track == gTrack
               && staff == gStaff;
    }
};

// Keeps the current-record chain of a pass that points it elsewhere, and puts it back when the
// pass ends.
struct TSavedRecords : TCurrentRecords
{
    ~TSavedRecords() { Restore(); }
};
