// For tests that show a function reads the records it is handed, not the current-record globals.
#pragma once
#include "score/CTrkBar.h"

// Points the current-record globals (gScore, gTrack, gTrkBar, gBar, gLine, gStaff, gPage) at
// `elsewhere`'s records: a function that still read them would measure, spell or draw there.
inline void PointCurrentRecordsAt (CTrkBar& elsewhere)
{
    elsewhere.LinkChain();
}
