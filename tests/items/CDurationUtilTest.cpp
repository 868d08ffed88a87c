/*
 * Pins the conversions between clocks, note value index and dots in the shared gDurationUtil. Each
 * index halves the one before: 3 is 480 clocks, 4 is 240 and 8 is 15.
 */
#include <gtest/gtest.h>
#include "items/CDurationUtil.h"

TEST (CDurationUtil, IndexAndDotsFromClocks)
{
    struct Case { int clocks, index, dots; };
    // The longest value that fits wins: 600 lies below the dotted 720, so it stays an undotted
    // 480. Two dots are the most reported, even for 900.
    const Case cases[] = { { 720, 3, 1 }, { 840, 3, 2 }, { 900, 3, 2 }, { 600, 3, 0 }, { 480, 3, 0 },
                           { 10, 7, 0 },  { 5000, 0, 0 }, { 7000, 0, 2 }, { 0, 7, 0 }, { -40, 7, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clocks);
        int index = -1, dots = -1;
        gDurationUtil.GetIndexAndDots (c.clocks, &index, &dots);
        EXPECT_EQ (index, c.index);
        EXPECT_EQ (dots, c.dots);
    }
}

TEST (CDurationUtil, ReverseLookUpNeverAnswersA128th)
{
    EXPECT_EQ (gDurationUtil.GetIndex (15), 7);
    EXPECT_EQ (gDurationUtil.GetIndex (10), 7);
    EXPECT_EQ (gDurationUtil.GetIndex (-1), 7);
    EXPECT_EQ (gDurationUtil.GetClocks (8), 15);
}

TEST (CDurationUtil, DurationAppliesDotsThenTupletRatio)
{
    // A ratio of 0, 0 means no tuplet. With both, index 4 and one dot give 240 * 1.5 = 360, then *
    // 2 / 3 = 240.
    EXPECT_DOUBLE_EQ (gDurationUtil.GetDuration (3, 0, 3, 2), 320.0);
    EXPECT_DOUBLE_EQ (gDurationUtil.GetDuration (4, 0, 5, 4), 192.0);
    EXPECT_DOUBLE_EQ (gDurationUtil.GetDuration (4, 1, 0, 0), 360.0);
    EXPECT_DOUBLE_EQ (gDurationUtil.GetDuration (2, 2, 0, 0), 1680.0);
    EXPECT_DOUBLE_EQ (gDurationUtil.GetDuration (4, 1, 3, 2), 240.0);
    EXPECT_DOUBLE_EQ (gDurationUtil.GetDuration (3, 3, 0, 0), 900.0);
}
