#include "score/ScoreGlobals.h"
#include "score/CScoreItem.h"
#include "score/CTrkBar.h"

CBar* gBar = nullptr;
CLine* gLine = nullptr;
CPage* gPage = nullptr;
CStaff* gStaff = nullptr;
CTrack* gTrack = nullptr;
int gSpanIndex = 0;

void ClearCurrentRecords()
{
    gScore = nullptr;
    gBar = nullptr;
    gLine = nullptr;
    gPage = nullptr;
    gStaff = nullptr;
    gTrack = nullptr;
    gTrkBar = nullptr;
}
