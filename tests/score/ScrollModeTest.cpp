/*
 * Exercises the switch between the paged layout and scroll mode, where one long system,
 * m_scrollLine, holds the whole score. The round-trip tests build several pages with MakePages,
 * enter the mode with SetScrollMode, inspect or edit the scroll line, then leave and check what
 * came back to the pages. Staff row settings pass between the first page system and the scroll
 * line, at the switch or through SyncScrollPage. The width test instead sets measure fields by
 * hand and calls CalcScrollWidth directly.
 */
#include <gtest/gtest.h>
#include <memory>
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "ScoreFixture.h"

namespace
{
struct ScrollModeTest : ::testing::Test
{
    void SetUp() override {}

    // 2 tracks, 120 measures on at least 4 pages.
    std::unique_ptr<CScore> MakePages()
    {
        auto s = std::make_unique<CScore>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method has to return the score.
        EXPECT_TRUE (s->SetupNewScore (LayoutContextOf (s.get(), &gScreenArtist, {}), 2, 120, true));
        // Several pages are needed so that the drop to one page shows and a text can belong to
        // page 3.
        EXPECT_GE (s->GetPageCount(), 4);
        return s;
    }
};
} // namespace

TEST_F (ScrollModeTest, AnEmptyScoreStaysInPageMode)
{
    // A score that was never set up has nothing to put in one row, so the request is turned down
    // and the mode stays off.
    CScore s;
    EXPECT_FALSE (s.SetScrollMode (LayoutContextOf (&s, &gScreenArtist, {}), true, false));
    EXPECT_FALSE (s.IsScrollMode());
}

TEST_F (ScrollModeTest, SwitchingToTheModeInForceChangesNothing)
{
    auto s = MakePages();
    const int pages = s->GetPageCount();
    EXPECT_FALSE (s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false));
    EXPECT_EQ (s->GetPageCount(), pages);
    // The result is the mode in force before the call, not a sign of success: the first switch on
    // returns false, the repeated one true.
    EXPECT_FALSE (s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), true, false));
    const int width = s->m_scrollWidth;
    EXPECT_TRUE (s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), true, false));
    EXPECT_EQ (s->m_scrollWidth, width);
    EXPECT_TRUE (s->IsScrollMode());
}

TEST_F (ScrollModeTest, OneSystemHoldsEveryMeasureAndLeavingRestoresThePages)
{
    auto s = MakePages();
    const int pages = s->GetPageCount();
    const int lines = s->GetLineCount();
    s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), true, false);
    EXPECT_EQ (s->GetPageCount(), 1);
    EXPECT_EQ (s->GetLineCount(), 1);
    EXPECT_EQ (s->m_numPages, 1);
    // The index does not pick a line in this mode: 7 gives the scroll line although the line count
    // is 1.
    EXPECT_EQ (s->GetLine (7), &s->m_scrollLine);
    EXPECT_EQ (s->m_scrollLine.m_numBars, 120);
    // Measures are pointed at the scroll line too, and must be handed back to their page systems
    // on leaving, which the last check of this test confirms for the same measure.
    EXPECT_EQ (s->GetBar (119)->GetLine(), &s->m_scrollLine);
    EXPECT_EQ (s->m_cursor.m_bScrollMode, 1);
    EXPECT_GT (s->m_scrollWidth, 0);
    EXPECT_EQ (s->GetPrintableWidth (false), s->m_scrollWidth);

    s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false);
    EXPECT_EQ (s->GetPageCount(), pages);
    EXPECT_EQ (s->GetLineCount(), lines);
    EXPECT_EQ (s->m_cursor.m_bScrollMode, 0);
    EXPECT_EQ (s->GetBar (119)->GetLine(), s->GetLine (lines - 1));
}

TEST_F (ScrollModeTest, AHiddenStaffIsShownAndRowEditsFlowBackToTheFirstSystem)
{
    auto s = MakePages();
    CStaff* hidden = s->GetLine (0)->GetStaff (1);
    // The complement is computed as an int, so it is cast back to 16 bits before masking the
    // flags.
    hidden->m_flags &= (uint16_t) ~CStaff::kVisible;
    s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), true, false);
    EXPECT_TRUE (s->m_scrollLine.GetStaff (1)->IsVisibleFlag());
    CStaff* row = s->m_scrollLine.GetStaff (0);
    // These settings are changed on the scroll line alone, so finding them on the first system
    // later shows that they were copied back.
    row->m_lyricOffsets[0] = 345;
    row->m_chordVOffsets[1] = -77;
    row->m_slashSPos = 5;
    row->SetClef (2, 0);
    s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false);
    const CStaff* first = s->GetLine (0)->GetStaff (0);
    EXPECT_EQ (first->m_lyricOffsets[0], 345);
    EXPECT_EQ (first->m_chordVOffsets[1], -77);
    EXPECT_EQ (first->m_slashSPos, 5);
    EXPECT_EQ (first->GetClef (0), 2);
    // only the first system takes the rows
    EXPECT_NE (s->GetLine (1)->GetStaff (0)->m_lyricOffsets[0], 345);
    // Visibility does not flow back: the scroll line showed this staff, but the page staff keeps
    // its hidden state.
    EXPECT_FALSE (s->GetLine (0)->GetStaff (1)->IsVisibleFlag());
}

TEST_F (ScrollModeTest, PageTextsKeepTheirPages)
{
    auto s = MakePages();
    const int pages = s->GetPageCount();
    // The text and its font are stored behind the object, so it is built in a larger zeroed
    // buffer.
    alignas (8) uint8_t mem[256] {};
    auto* text = new (mem) CPageText();
    text->SetText ("Page three");
    text->AddFont (TFontInfo { 0, 12, 0, 0 });
    // Scroll mode has a single page, so 3 lies beyond it and must come through the round trip
    // without being reduced to 1.
    text->m_pageNumber = 3;
    ASSERT_NE (s->AddPageItem (text), nullptr);
    s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), true, false);
    s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false);
    ASSERT_EQ (s->GetNumPageItems(), 1);
    EXPECT_EQ (s->GetPageItem (0)->GetPageNumber(), 3);
    EXPECT_EQ (s->GetPageCount(), pages);
}

TEST_F (ScrollModeTest, WidthAddsChartWidthsAndGapsThroughTheSpacing)
{
    // firstX is the measures' distance from the start of the line, and a restAt of -1 means no
    // multi-measure rest.
    struct Case
    {
        int bcWidth, leftGap, rightGap, maxSpacing, firstX, restAt, restAmount, width;
    };
    // Each expected width includes a flat 4800. In the second case a measure counts (1000 + 50 +
    // 150) * 100 / 200 = 600.
    const Case cases[] = {
        { 1000, 0, 0, 100, 0, -1, 0, 10 * 1000 + 4800 },
        { 1000, 50, 150, 200, 0, -1, 0, 10 * 600 + 4800 },
        { 1000, 0, 0, 100, 250, -1, 0, 250 + 10 * 1000 + 4800 },
        // a rest of 4 measures at measure 2 counts 1200 for the four
        { 1000, 0, 0, 100, 0, 2, 4, 6 * 1000 + 1200 + 4800 },
        // more than 10 measures: 3000
        { 1000, 0, 0, 100, 0, 0, 10, 3000 + 4800 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto s = MakeScore (1, 10);
        s->m_scrollLine.m_maxSpacing = c.maxSpacing;
        s->m_scrollLine.m_xPos = 100;
        for (int b = 0; b < 10; ++b)
        {
            CBar& bar = s->Bars()[b];
            bar.m_bcWidth = (int16_t) c.bcWidth;
            bar.m_leftGap = (int16_t) c.leftGap;
            bar.m_rightGap = c.rightGap;
            // All ten measures get the same position, yet the third case adds 250 once, so the
            // offset is not counted per measure.
            bar.m_xPos = 100 + c.firstX;
        }
        if (c.restAt >= 0)
        {
            // An amount of 10 is stored as 11 to get past the ten-measure threshold, although the
            // score has only ten; the loop below stops at the last one.
            s->Bars()[c.restAt].m_multiBarAmount = (int16_t) (c.restAmount == 10 ? 11 : c.restAmount);
            for (int b = c.restAt + 1; b < std::min (10, c.restAt + c.restAmount); ++b)
                s->Bars()[b].m_flags |= CBar::kHidden;
        }
        EXPECT_EQ (s->CalcScrollWidth(), c.width);
    }
}

TEST_F (ScrollModeTest, AnEditTaskStartKeepsTheScrollCopiesCurrent)
{
    auto s = MakePages();
    s->GetLine (0)->GetStaff (0)->m_lyricOffsets[2] = 99;
    // Called in page mode: the first system's settings reach the scroll line without a switch.
    s->SyncScrollPage();
    EXPECT_EQ (s->m_scrollLine.GetStaff (0)->m_lyricOffsets[2], 99);
    EXPECT_EQ (s->m_scrollLine.m_numBars, 120);
    EXPECT_EQ (s->m_scrollPage.m_numLines, 1);
    EXPECT_EQ (s->m_scrollPage.m_isBlank, 0);
}

TEST_F (ScrollModeTest, PrintScaleChangeInScrollModeStaysInScrollMode)
{
    auto s = MakePages();
    s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), true, false);
    // Taken after the switch, so the context is built from the score while it is in scroll mode.
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, {});
    s->SetPrintPct (60, &lc);
    EXPECT_TRUE (s->IsScrollMode());
    s->SetScrollMode (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false);
    // Read after leaving, so the new scale also has to survive the return to pages.
    EXPECT_EQ (s->m_printPct, 60);
}
