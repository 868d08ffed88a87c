#pragma once
#include <cstdint>
#include "score/TPlayback.h"

// Which marks a mark edit reaches.
enum : int32_t
{
    MARK_SCOPE_NONE = 0,  // the edited mark only
    MARK_SCOPE_TRACK = 1, // every mark of its type in the cursor's track
    MARK_SCOPE_SCORE = 2  // every mark of its type in the score
};

// What the mark-edit task exchanges with the trill and mordent dialogs. The value fields mean
// different things per dialog:
//   trill:   value1 interval, value2 style's upper four bits, value3 auxFirst, value4 clocks,
//            value5 style's lower four bits;
//   mordent: value1 play type, value2 1 for a mordent (0 a turn), value4 lower-note flag,
//            value5 no-play flag.
struct TMarkEditInfo
{
    int32_t markIndex = 0; // in the item's marks list
    int32_t scope = MARK_SCOPE_NONE;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int32_t value5 = 0;
    int32_t spare = 0;
    TPlayback playback {};
};
