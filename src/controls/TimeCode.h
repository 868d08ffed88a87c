#pragma once
#include <cstdint>

// Hours, minutes, seconds and frames of a time.
struct TTimeCode
{
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
    int32_t frames;
};

// Frame-rate types: 0 23.976, 1 24, 2 25, 3 29.97 drop-frame, anything else 30.
// Fills tc for a time of ms milliseconds (negative times count as 0) and returns the frame
// number before truncation. Drop-frame labels skip frames 0 and 1 at the start of every
// minute except each tenth, so the label stays in step with the clock.
float MsToTimeCode (int64_t ms, int type, TTimeCode& tc);

// The inverse: the first millisecond that MsToTimeCode shows as tc (fields taken as they
// are; a drop-frame label that does not exist counts as the next one).
int64_t TimeCodeToMs (const TTimeCode& tc, int type);
