// Measures and track bars work in the records they are handed: the current records may name
// another score, measure or staff meanwhile.
#include <gtest/gtest.h>
#include <functional>
#include "ScoreFixture.h"
#include "drawing/CArtist.h"
#include "items/CText.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"

namespace
{
struct MeasureRecords : ::testing::Test
{
};

// A measure that ends in a repeat leaves room before the barline in staff spaces, and an
// offset is in its staff's scale: a small staff places the same slot elsewhere than a full one.
TEST_F (MeasureRecords, SlotPositionsFollowTheStaffHandedIn)
{
    auto score = MakeScore (2, 2);
    score->m_zoomPct = 200;
    CBar* bar = score->GetBar (0);
    bar->m_xPos = 400;
    bar->m_width = 4000;
    bar->SetRightType (3);
    score->GetBar (1)->m_xPos = 4400;
    score->GetBar (1)->m_width = 3000;
    CStaff* full = score->GetLine (0)->GetStaff (0);
    CStaff* small = score->GetLine (0)->GetStaff (1);
    small->SetScalePct (50);

    struct Case
    {
        const char* name;
        std::function<int (CStaff*)> x;
    } cases[] = {
        { "slot", [&] (CStaff* st) { return bar->SlotToX (700, st); } },
        { "slot and offset", [&] (CStaff* st) { return bar->SlotToXOffset (st, 700, 480); } },
        { "span into the next measure", [&] (CStaff* st) { return bar->GetSpanX (st, 0, 1500, 480, true); } },
        { "content right", [&] (CStaff* st) { return bar->GetContentRight (st); } },
        { "slot at x", [&] (CStaff* st) { return bar->XToSlot (bar->GetRight() - 20, false, st); } },
        { "content width", [&] (CStaff* st) { return bar->GetContentWidth (st); } },
        { "slots of a distance", [&] (CStaff* st) { return bar->DistanceToSlots (100000, st); } },
        { "offset to x", [&] (CStaff* st) { return bar->XToHOffset (bar->GetRight() - 20, 700, score->GetPage (0), st); } },
        { "clock on the chart", [&] (CStaff* st) { return bar->ClockToChartX (1440, false, st); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        // the current staff is the full one, then the small one: neither counts
        const int own = c.x (small);
        ASSERT_NE (own, c.x (full)) << "the staves differ";
        EXPECT_EQ (c.x (small), own);
    }
}

// A system's and a track bar's boxes and a measure's start clef are measured on the page the
// system stands on, at its own score's zoom, whichever score's page is current.
TEST_F (MeasureRecords, SystemBoxesAreMeasuredOnTheirOwnPage)
{
    CScore score, other;
    ASSERT_TRUE (score.SetupNewScore (LayoutContextOf (&score, &gScreenArtist, {}), 2, 60, false));
    ASSERT_TRUE (other.SetupNewScore (LayoutContextOf (&other, &gScreenArtist, {}), 3, 6, true));
    other.SetZoom (2 * score.GetZoom());
    ASSERT_GT (score.GetPageCount(), 1);
    CPage* page = score.GetPage (1);
    CLine* line = score.GetLine (page->m_topLine);
    ASSERT_NE (line, nullptr);
    CTrkBar* tb = score.GetTrkBar (1, line->m_firstBar);
    tb->m_ossiaAbove = 1;
    CStaff* staff = line->GetStaff (1);
    ASSERT_NE (staff->GetTopLineY (page, -1), staff->GetTopLineY (other.GetPage (0), -1)) << "the pages measure apart";
    CBar* first = score.GetBar (line->m_firstBar);
    auto clefLeft = [&] {
        const int y = staff->GetStaffY (page, 0);
        for (int x = staff->GetLeft (page); x < first->GetRight(); ++x)
            if (const int pt[2] { x, y }; first->HitTestStartClef (pt, staff))
                return x;
        return -1;
    };

    struct Case
    {
        const char* name;
        std::function<int()> measure;
    } cases[] = {
        { "system top", [&] { return line->GetTopY(); } },
        { "system bottom", [&] { return line->GetBottomY(); } },
        { "staff box top", [&] { return tb->GetPartRect (-32767).y; } },
        { "row box height", [&] { return tb->GetPartRect (0).h; } },
        { "ossia top", [&] { return tb->GetOssiaRect (3).y; } },
        { "ossia height", [&] { return tb->GetOssiaRect (3).h; } },
        { "start clef hit", clefLeft },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int own = c.measure();
        EXPECT_GT (own, 0);
        EXPECT_EQ (c.measure(), own);
    }
}

// A hidden item shows while its own score shows hidden items, whichever score is current.
TEST_F (MeasureRecords, HiddenItemsFollowTheirOwnScore)
{
    auto shown = MakeScore (1, 1);
    auto other = MakeScore (1, 1);
    shown->m_bShowInvisibles = true;
    auto* text = static_cast<CBarItem*> (shown->GetTrkBar (0, 0)->CreateItem (TEXT_OBJ, 0));
    ASSERT_NE (text, nullptr);
    text->IBarItem (0, 0, 0);
    text->SetHidden (true);
    const TItemPlace at = PlaceOf (ChainOf (*shown->GetTrkBar (0, 0)), nullptr);
    EXPECT_TRUE (text->IsVisible (at));
    shown->m_bShowInvisibles = false;
    other->m_bShowInvisibles = true;
    EXPECT_FALSE (text->IsVisible (at));
}
} // namespace
