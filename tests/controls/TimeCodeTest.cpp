#include <gtest/gtest.h>
#include "controls/TimeCode.h"

TEST (TimeCode, Cases)
{
    struct Case { int64_t ms; int type; int h, m, s, f; };
    const Case cases[] = {
        { 3723456, 2, 1, 2, 3, 11 },  // 456 ms at 25 fps = 11.4 frames
        { 500, 1, 0, 0, 0, 12 },
        { 999, 0, 0, 0, 0, 23 },
        { 999, 9, 0, 0, 0, 29 },      // unknown types count 30 fps
        // 29.97 drop-frame: real frames 30000/1001 per second, labels skip 0 and 1 each minute
        // except every tenth.
        { 61000, 3, 0, 1, 1, 0 },
        { 60000, 3, 0, 0, 59, 28 },   // the clock is two frames ahead of the label here
        { 60061, 3, 0, 1, 0, 2 },     // the first label of minute one
        { 600000, 3, 0, 10, 0, 0 },   // tenth minute: nothing dropped
        { 3600000, 3, 1, 0, 0, 0 },
        { -5, 2, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.ms << " ms type " << c.type);
        TTimeCode tc {};
        MsToTimeCode (c.ms, c.type, tc);
        EXPECT_EQ (c.h, tc.hours);
        EXPECT_EQ (c.m, tc.minutes);
        EXPECT_EQ (c.s, tc.seconds);
        EXPECT_EQ (c.f, tc.frames);
    }
    TTimeCode tc {};
    EXPECT_NEAR (11.4f, MsToTimeCode (3723456, 2, tc), 1e-3f);
}

TEST (TimeCode, DropFrameNeverShowsFrame30AndNeverGoesBack)
{
    TTimeCode prev {};
    int64_t prevLabel = -1;
    for (int64_t ms = 0; ms < 11 * 60000; ms += 7)
    {
        TTimeCode tc {};
        MsToTimeCode (ms, 3, tc);
        ASSERT_GE (tc.frames, 0);
        ASSERT_LT (tc.frames, 30) << ms;
        if (tc.seconds == 0 && tc.minutes % 10 != 0)
        {
            ASSERT_GE (tc.frames, 2) << ms; // dropped labels never appear
        }
        const int64_t label = ((tc.hours * 60 + tc.minutes) * 60 + tc.seconds) * 30 + tc.frames;
        ASSERT_GE (label, prevLabel) << ms;
        prevLabel = label;
        prev = tc;
    }
    (void) prev;
}
