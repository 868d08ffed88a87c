#include "score/ScoreGlobals.h"

CBar* gBar = nullptr;
CLine* gLine = nullptr;
CPage* gPage = nullptr;
CStaff* gStaff = nullptr;
CTrack* gTrack = nullptr;
int gSpanIndex = 0;
THitInfo gHitInfo {};
THitRecord gHitRecord {};
THitRecord gHitCursor {};
