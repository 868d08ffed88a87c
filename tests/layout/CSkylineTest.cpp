#include <gtest/gtest.h>
#include "layout/CSkyline.h"

using TSeg = CSkyline::TSegment;

// found by the test's printer next to the type
void PrintTo (const TSeg& s, std::ostream* os);
void PrintTo (const TSeg& s, std::ostream* os) { *os << "[" << s.x0 << "," << s.x1 << ")@" << s.edge; }

// Rectangles added in any order leave one outline: the outermost edge over each column, equal
// neighbours joined, nothing where nothing was added.
TEST (CSkyline, OutlineIsTheOutermostEdgeOverEachColumn)
{
    struct Case
    {
        const char* name;
        CSkyline::Side side;
        std::vector<TRect> rects;
        std::vector<TSeg> outline;
    };
    const Case cases[] = {
        { "one above", CSkyline::Side::kAbove, { { 10, 50, 20, 10 } }, { { 10, 30, 50 } } },
        { "one below", CSkyline::Side::kBelow, { { 10, 50, 20, 10 } }, { { 10, 30, 60 } } },
        { "apart", CSkyline::Side::kAbove, { { 40, 10, 10, 5 }, { 0, 20, 10, 5 } }, { { 0, 10, 20 }, { 40, 50, 10 } } },
        { "higher inside lower", CSkyline::Side::kAbove, { { 0, 50, 100, 10 }, { 40, 30, 20, 30 } }, { { 0, 40, 50 }, { 40, 60, 30 }, { 60, 100, 50 } } },
        { "lower inside higher", CSkyline::Side::kAbove, { { 0, 30, 100, 10 }, { 40, 50, 20, 30 } }, { { 0, 100, 30 } } },
        { "across a gap", CSkyline::Side::kBelow, { { 0, 0, 10, 10 }, { 20, 0, 10, 20 }, { 5, 0, 20, 15 } },
          { { 0, 5, 10 }, { 5, 20, 15 }, { 20, 30, 20 } } },
        { "touching equal joins", CSkyline::Side::kBelow, { { 0, 0, 10, 10 }, { 20, 0, 10, 10 }, { 10, 0, 10, 10 } }, { { 0, 30, 10 } } },
        { "empty adds nothing", CSkyline::Side::kAbove, { { 0, 0, 0, 10 }, { 0, 0, 10, 0 }, { 0, 0, -5, 10 } }, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        CSkyline sky (c.side);
        for (const TRect& r : c.rects)
            sky.Add (r);
        EXPECT_EQ (sky.Segments(), c.outline);
        // the same rectangles the other way round
        CSkyline back (c.side);
        for (auto r = c.rects.rbegin(); r != c.rects.rend(); ++r)
            back.Add (*r);
        EXPECT_EQ (back.Segments(), c.outline);
    }
}

// The clearance is how far a rectangle must move away from the staff to keep the gap from the
// outline over its columns (widened by the side gap); nothing there asks for no move.
TEST (CSkyline, ClearanceKeepsTheGapOverTheRectanglesColumns)
{
    CSkyline above (CSkyline::Side::kAbove), below (CSkyline::Side::kBelow);
    // a note head from y 40 to 50 at x 100-110, a stem up to y 10 at x 108-110
    for (CSkyline* s : { &above, &below })
    {
        s->Add ({ 100, 40, 10, 10 });
        s->Add ({ 108, 10, 2, 40 });
    }
    struct Case
    {
        const char* name;
        const CSkyline& sky;
        TRect r;
        int gap, hGap, move;
    };
    const Case cases[] = {
        { "over the head only", above, { 90, 30, 15, 10 }, 0, 0, 0 },
        { "over the head with a gap", above, { 90, 30, 15, 10 }, 4, 0, 4 },
        { "over the stem", above, { 90, 30, 20, 10 }, 4, 0, 34 },
        { "beside, no side gap", above, { 111, 30, 10, 10 }, 4, 0, 0 },
        { "beside, side gap", above, { 111, 30, 10, 10 }, 4, 2, 34 },
        { "far over", above, { 100, 0, 10, 5 }, 4, 0, 0 },
        { "under the head", below, { 95, 52, 10, 8 }, 4, 0, 2 },
        { "in the head", below, { 95, 45, 10, 8 }, 0, 0, 5 },
        { "nothing there", below, { 0, 45, 10, 8 }, 10, 10, 0 },
        { "no height", below, { 100, 45, 10, 0 }, 10, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.sky.Clearance (c.r, c.gap, c.hGap), c.move);
    }
}

TEST (CSkyline, ReachAndExtent)
{
    CSkyline below (CSkyline::Side::kBelow);
    int edge = 1234;
    EXPECT_FALSE (below.Extent (edge));
    EXPECT_FALSE (below.Reach (0, 100, edge));
    EXPECT_EQ (edge, 1234);
    below.Add ({ 0, 0, 10, 30 });
    below.Add ({ 50, 0, 10, 60 });
    ASSERT_TRUE (below.Extent (edge));
    EXPECT_EQ (edge, 60);
    ASSERT_TRUE (below.Reach (0, 50, edge));
    EXPECT_EQ (edge, 30);
    EXPECT_FALSE (below.Reach (10, 50, edge));
    ASSERT_TRUE (below.Reach (59, 200, edge));
    EXPECT_EQ (edge, 60);
    // cleared, the room is kept and the side may change
    below.Clear (CSkyline::Side::kAbove);
    EXPECT_TRUE (below.IsEmpty());
    below.Add ({ 0, 20, 10, 30 });
    ASSERT_TRUE (below.Extent (edge));
    EXPECT_EQ (edge, 20);
}

// Many rectangles side by side and stacked keep the outline exact: checked against the
// column-by-column maximum.
TEST (CSkyline, ManyRectanglesMatchTheColumnMaximum)
{
    CSkyline sky (CSkyline::Side::kAbove);
    std::vector<int> top (400, 1 << 20);
    uint32_t seed = 12345;
    const auto next = [&seed] (int n) {
        seed = seed * 1103515245u + 12345u;
        return (int) ((seed >> 16) % (uint32_t) n);
    };
    for (int i = 0; i < 300; ++i)
    {
        const TRect r { next (380), next (200), 1 + next (20), 1 + next (30) };
        sky.Add (r);
        for (int x = r.x; x < r.x + r.w; ++x)
            top[(size_t) x] = std::min (top[(size_t) x], r.y);
    }
    const auto segments = sky.Segments();
    ASSERT_GT (segments.size(), 10u);
    std::vector<int> got (400, 1 << 20);
    int previousEnd = -1;
    for (const TSeg& s : segments)
    {
        EXPECT_LT (previousEnd, s.x1);
        EXPECT_LE (previousEnd, s.x0);
        previousEnd = s.x1;
        for (int x = s.x0; x < s.x1; ++x)
            got[(size_t) x] = s.edge;
    }
    EXPECT_EQ (got, top);
}
