#pragma once
#include "score/CScoreItem.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

// Keeps the current-record chain of a pass that points it elsewhere, and puts it back when the
// pass ends.
struct TSavedRecords
{
    CScore* score = gScore;
    CPage* page = gPage;
    CLine* line = gLine;
    CBar* bar = gBar;
    CTrkBar* trkBar = gTrkBar;
    CTrack* track = gTrack;
    CStaff* staff = gStaff;
    ~TSavedRecords()
    {
        gScore = score;
        gPage = page;
        gLine = line;
        gBar = bar;
        gTrkBar = trkBar;
        gTrack = track;
        gStaff = staff;
    }
};
