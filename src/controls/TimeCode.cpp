#include "controls/TimeCode.h"
#include <cmath>

namespace
{
float FrameRate (int type)
{
    switch (type)
    {
        case 0: return 23.976f;
        case 1: return 24.0f;
        case 2: return 25.0f;
        case 3: return 29.97f;
        default: return 30.0f;
    }
}
} // namespace

float MsToTimeCode (int64_t ms, int type, TTimeCode& tc)
{
    if (ms < 0)
        ms = 0;
    if (type != 3)
    {
        tc.hours = (int32_t) (ms / 3600000);
        const int64_t r = ms % 3600000;
        tc.minutes = (int32_t) (r / 60000);
        const int64_t m = r % 60000;
        tc.seconds = (int32_t) (m / 1000);
        const int64_t q = m % 1000;
        const float frames = (float) q * FrameRate (type) / 1000.0f;
        tc.frames = (int32_t) frames;
        return frames;
    }

    // Count real frames at 30000/1001 per second, then label them: 17982 frames per ten
    // minutes, 1798 in each minute after the first of the ten (two labels dropped).
    const double exact = (double) ms * 30.0 / 1001.0;
    const int64_t count = (int64_t) exact;
    const double fraction = exact - (double) count;
    const int64_t tens = count / 17982;
    const int64_t rest = count % 17982;
    int64_t label = count + 18 * tens;
    if (rest >= 2)
        label += 2 * ((rest - 2) / 1798);
    tc.frames = (int32_t) (label % 30);
    const int64_t totalSeconds = label / 30;
    tc.seconds = (int32_t) (totalSeconds % 60);
    tc.minutes = (int32_t) ((totalSeconds / 60) % 60);
    tc.hours = (int32_t) (totalSeconds / 3600);
    return (float) ((double) tc.frames + fraction);
}
