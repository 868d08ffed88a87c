/*
 * Converts milliseconds to hours, minutes, seconds and frames and back, at a rate chosen by a type
 * number. Types other than 3 split off real seconds and count frames inside the last one; type 3
 * counts frames from zero and renumbers them. Both directions must keep the same rates and
 * rounding, or a time code would not lead back to its own millisecond.
 */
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
    // A full ten minutes skips 18 labels, and a later minute begun in the rest skips 2. Frame 1799
    // stays 0:59 frame 29; frame 1800 gives (1800 - 2) / 1798 = 1, so label 1802, which is 1:00
    // frame 2.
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

int64_t TimeCodeToMs (const TTimeCode& tc, int type)
{
    const int64_t seconds = (int64_t) tc.hours * 3600 + (int64_t) tc.minutes * 60 + tc.seconds;
    if (type != 3)
    {
        // the first whole millisecond whose frame count reaches tc.frames
        const double rate = (double) FrameRate (type);
        int64_t ms = (int64_t) std::ceil ((double) tc.frames * 1000.0 / rate - 1e-9);
        // Both loops repeat the float expression of MsToTimeCode, so its rounding decides which
        // millisecond is the first.
        while (ms > 0 && (float) (ms - 1) * FrameRate (type) / 1000.0f >= (float) tc.frames)
            --ms;
        while ((float) ms * FrameRate (type) / 1000.0f < (float) tc.frames)
            ++ms;
        return seconds * 1000 + ms;
    }
    const int64_t minutes = (int64_t) tc.hours * 60 + tc.minutes;
    const int64_t label = seconds * 30 + tc.frames;
    // Takes the skipped labels out again: 1:00 frame 2 is label 1802, less 2 is frame 1800.
    const int64_t count = std::max<int64_t> (0, label - 2 * (minutes - minutes / 10));
    // the first millisecond whose real frame count reaches count
    return (int64_t) std::ceil ((double) count * 1001.0 / 30.0 - 1e-9);
}
