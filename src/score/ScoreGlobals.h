#pragma once
#include <cstdint>
#include "app/Helpers.h"
#include "score/THitResult.h"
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

// A page position with its records: the result of CScore::FindStaffAt.
using THitRecord = TScoreCursor;
