#pragma once
#include <cstdint>
#include "app/Helpers.h"
#include "score/TScoreCursor.h"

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
// Clears the current records and gScore and gTrkBar: none may outlive the score they point into.
void ClearCurrentRecords();
// System index of the pass over a spanning item (0: the system where it starts).
extern int gSpanIndex;

// What the last item hit test met inside the item: filled by the items' and measures' hit
// tests, read by the drags. part: a note's head (-2 its stem, -32767 the whole item), a mark,
// a text line, a bracket level; kind: the part's kind within the item (0 its body).
struct THitInfo
{
    int32_t part;  // hit part index
    int32_t kind;  // hit kind
    int32_t third; // the staff of some hit tests
    TRect rect;    // of the part hit, view pixels
    CBar* bar;
    void* trkBar;  // CTrkBar of the item
    CScoreItem* item;
};
extern THitInfo gHitInfo;

// A page position with its records: the result of CScore::FindStaffAt and of the score's
// hit tests.
using THitRecord = TScoreCursor;
// The page view's record of the last hit test (its item field is the item hit).
extern THitRecord gHitRecord;
// The position under the pointer of the running drag, rebuilt at each step; items read its
// slot and clock.
extern THitRecord gHitCursor;
