#pragma once
#include <cstdint>
#include "app/Helpers.h"

class CBar;
class CLine;
class CPage;
class CStaff;
class CTrack;
class CScoreItem;

// Process-wide current records of drawing, measuring and editing passes, set by
// CBar::SetCurrent, CLine::SetCurrent and CScore::SetCurrentRecords (the score itself is gScore).
extern CBar* gBar;
extern CLine* gLine;
extern CPage* gPage;
extern CStaff* gStaff;
extern CTrack* gTrack;
// System index of the pass over a spanning item (0: the system where it starts).
extern int gSpanIndex;

// Result of the last hit test of the page view.
struct THitInfo
{
    int32_t part;  // hit part index
    int32_t kind;  // hit kind
    int32_t third; // third value of some hit tests
    TRect rect;
    CBar* bar;
    void* trkBar;
    CScoreItem* item;
};
extern THitInfo gHitInfo;
