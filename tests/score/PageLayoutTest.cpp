/*
 * Tests the geometry of a page: the room kept at its bottom, the spacing of its systems, the
 * rectangles used for hit tests and the chord legend, and scroll mode. Each test sets up a small
 * score, writes settings, offsets or rectangles straight into its records, and compares the page's
 * answers with numbers worked out by hand. Engraver settings have to be in place before
 * SetupNewScore, which cuts the measures into systems and pages by them. Offsets changed
 * afterwards take effect through a layout call such as LayoutLines, JustifyVertically or
 * AutoSpace.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScoreItem.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/THeaderItem.h"
#include "score/TTitleItem.h"

namespace
{
struct PageLayoutTest : ::testing::Test
{
    void SetUp() override {}
};

// Reads the whole record, changes the text and offset and writes it back, so the other fields keep
// the score's values. The tests use index 2 and 3 for the two footers.
void SetFooter (CScore& s, int index, const char* text, int yOffset)
{
    THeaderItem h;
    s.GetHeaderFooter (index, &h);
    THeaderItem::SetText (h, text);
    h.yOffset = yOffset;
    s.SetHeaderFooter (index, h);
}

void SetCopyright (CScore& s, int lines, int yOffset, bool allPages)
{
    TTitleItem t;
    s.GetTitleItem (3, &t);
    for (int k = 0; k < TTitleItem::kNumLines; ++k)
        t.lines[k][0] = 0;
    for (int k = 0; k < lines; ++k)
        std::strcpy (t.lines[k], "(c) line");
    t.yOffset = yOffset;
    t.allPages = allPages ? 1 : 0;
    s.SetTitleItem (3, t);
}

// Puts a rectangle where a draw would leave one, as four 32-bit values in the order x, y, w, h.
// The target needs room for 16 bytes.
void SetRect (int32_t* packed, int x, int y, int w, int h)
{
    const int32_t v[4] = { x, y, w, h };
    std::memcpy ((void*) packed, v, sizeof v);
}
} // namespace

TEST_F (PageLayoutTest, FootersAndCopyrightTakeRoomAtTheBottom)
{
    struct Case
    {
        const char* footer0;
        int y0;
        const char* footer1;
        int y1;
        int copyrightLines, copyrightY;
        bool allPages;
        int page;
        int footer, copyright;
    };
    const Case cases[] = {
        { "", 0, "", 0, 0, 0, false, 0, 0, 0 },
        { "Page #P", 40, "", 0, 0, 0, false, 0, 190, 0 },
        { "", 90, "#D", 30, 0, 0, false, 0, 180, 0 }, // an empty footer's offset counts for nothing
        { "Page #P", 40, "#D", 30, 0, 0, false, 0, 370, 0 },
        { "", 0, "", 0, 3, 60, false, 0, 0, 510 },
        { "", 0, "", 0, 3, 60, false, 1, 0, 0 },      // Copyright only on the first page ...
        { "", 0, "", 0, 2, -20, true, 1, 0, 320 },    // ... unless it shows on every page; raised, its room grows
        { "", 0, "", 0, 0, 60, true, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.footer0 << "|" << c.footer1 << " lines " << c.copyrightLines << " page " << c.page);
        CScore s;
        // 40 measures spill onto a second page, which the cases for page 1 need.
        s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 40, false);
        ASSERT_GT (s.GetPageCount(), c.page);
        SetFooter (s, 2, c.footer0, c.y0);
        SetFooter (s, 3, c.footer1, c.y1);
        SetCopyright (s, c.copyrightLines, c.copyrightY, c.allPages);
        const CPage* page = s.GetPage (c.page);
        EXPECT_EQ (page->GetFooterHeight(), c.footer);
        EXPECT_EQ (page->GetCopyrightHeight(), c.copyright);
        // The systems give up the larger of the two rooms and not their sum. Both are converted to
        // layout units before they are taken off the printable height.
        EXPECT_EQ (page->GetSystemsHeight(),
                   s.GetPrintableHeight (false) - s.ToLayoutUnits (std::max (c.footer, c.copyright)));
    }
}

TEST_F (PageLayoutTest, JustifiedSystemsStayAboveTheFooter)
{
    CScore s;
    s.m_engraver.linesPerPage = 6;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 3, 24, false);
    SetFooter (s, 2, "Page #P of #L", 0);
    SetCopyright (s, 4, 200, false);
    CPage* page = s.GetPage (0);
    ASSERT_GE (page->m_numLines, 2);
    for (int k = 1; k < page->m_numLines; ++k)
        s.GetLine (page->m_topLine + k)->m_vOffset += 1500;
    // The offsets above were written directly, so the systems are laid out again before
    // justification works from their positions.
    page->LayoutLines (LayoutContextOf (page->m_pScore, &gScreenArtist, {}));

    page->JustifyVertically (LayoutContextOf (page->m_pScore, &gScreenArtist, {}), false);

    // Four Copyright lines (600) and their offset (200) take more room than the footer.
    const int limit = s.GetPrintableHeight (false) - s.ToLayoutUnits (800) - 400;
    const CLine* last = s.GetLine (page->m_topLine + page->m_numLines - 1);
    // The last system may miss the limit by an amount that grows with the number of systems: with
    // three of them it may end up to 3 units below the limit or 600 above it.
    EXPECT_LE (last->GetBottomExtent (LayoutContextOf (last->m_pScore, &gScreenArtist, {})), limit + page->m_numLines);
    EXPECT_GE (last->GetBottomExtent (LayoutContextOf (last->m_pScore, &gScreenArtist, {})), limit - 200 * page->m_numLines);
}

TEST_F (PageLayoutTest, HitTestsUseTheRectanglesOfTheLastDraw)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 4, false);
    CPage* page = s.GetPage (0);
    int index = -1;
    // Nothing drawn yet: every rectangle is empty.
    EXPECT_FALSE (page->HitTitleItem ({ 0, 0 }, &index));
    EXPECT_FALSE (page->HitHeaderFooter ({ 0, 0 }, &index));
    EXPECT_FALSE (page->HitInstrumentNames ({ 0, 0 }, &index));

    // Covers x 100 to 299 and y 10 to 39. The right and bottom edges, 300 and 40, are already
    // outside.
    SetRect (page->m_titleRects[0], 100, 10, 200, 30);
    SetRect (page->m_titleRects[2], 250, 30, 100, 20); // overlaps the title: the title comes first
    SetRect (page->m_headerFooterRects[3], 400, 900, 60, 12);
    SetRect (page->m_instrumentNameRect, 10, 100, 40, 40);
    struct Case
    {
        TPoint p;
        int title, header, names; // index hit, -1 none
    };
    // The points lie on either side of the edges. At 299,39 both title rectangles match and index
    // 0 wins; at 300,39 only the second is left; at 300,50 both are missed, because 30 + 20 = 50
    // is outside.
    for (const Case& c : { Case { { 100, 10 }, 0, -1, -1 }, Case { { 299, 39 }, 0, -1, -1 }, Case { { 300, 39 }, 2, -1, -1 },
                           Case { { 300, 50 }, -1, -1, -1 }, Case { { 459, 911 }, -1, 3, -1 }, Case { { 460, 911 }, -1, -1, -1 },
                           Case { { 10, 139 }, -1, -1, 0 }, Case { { 9, 120 }, -1, -1, -1 } })
    {
        SCOPED_TRACE (::testing::Message() << c.p.x << "," << c.p.y);
        // Reset before each call, because a miss has to leave the index as it was; an old hit
        // would otherwise hide a wrong write.
        index = -1;
        EXPECT_EQ (page->HitTitleItem (c.p, &index), c.title >= 0);
        EXPECT_EQ (index, c.title);
        index = -1;
        EXPECT_EQ (page->HitHeaderFooter (c.p, &index), c.header >= 0);
        EXPECT_EQ (index, c.header);
        index = -1;
        EXPECT_EQ (page->HitInstrumentNames (c.p, &index), c.names >= 0);
        EXPECT_EQ (index, c.names);
    }
    // The same kind of points, inside rectangles that are still set, must miss in scroll mode.
    s.m_bScrollMode = true;
    EXPECT_FALSE (page->HitTitleItem ({ 150, 20 }, &index));
    EXPECT_FALSE (page->HitHeaderFooter ({ 420, 905 }, &index));
    EXPECT_FALSE (page->HitInstrumentNames ({ 20, 120 }, &index));
    s.m_bScrollMode = false;
}

// The chord legend: an odd number of 600-unit columns centred on the printable width, under
// the Title as last drawn (at the top margin while none is).
TEST_F (PageLayoutTest, LegendAreaIsCentredUnderTheTitle)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 4, false);
    s.m_printPct = 100;
    s.m_bLandscape = false;
    CPage* page = s.GetPage (0);
    // Expected values go through the score's own conversion from page units to pixels, so they
    // follow its zoom.
    const auto px = [&] (int v) { return CScoreItem::PageToPixels16 (&s, v); };
    struct Case
    {
        int printable, columns, startsAt; // page units; startsAt relative to the left edge
        bool large;
    };
    // 9600 / 600 is 16, which is even, so 17 columns are used; they are 10200 wide and start at
    // (9600 - 10200) / 2 = -300. 9000 / 600 is 15, already odd, and fits exactly, so it starts at
    // 0.
    for (const Case c : { Case { 9600, 17, -300, false }, Case { 9000, 15, 0, false }, Case { 9000, 15, 0, true } })
    {
        SCOPED_TRACE (c.printable);
        // The margins are added so that taking them off again leaves exactly the printable width
        // of the case.
        s.m_paperWidth = s.m_marginLeft + s.m_marginRight + c.printable;
        s.m_bLargeChords = c.large;
        ASSERT_EQ (page->GetPrintableWidth(), c.printable);
        // Empties the title rectangle that the previous case planted, so that the title counts as
        // not drawn.
        std::memset (page->m_titleRects, 0, sizeof page->m_titleRects);
        int row = 0;
        TRect r = page->GetLegendArea (&row);
        EXPECT_EQ (row, c.large ? 900 : 720);
        EXPECT_EQ (r.x, page->GetScreenLeftEdge() + px (c.startsAt));
        EXPECT_EQ (r.w, px (c.columns * 600));
        // The area is two rows high, and large chords raise the row from 720 to 900 page units.
        EXPECT_EQ (r.h, 2 * px (row));
        EXPECT_EQ (r.y, page->GetScreenTopMargin() + px (150));
        SetRect (page->m_titleRects[0], 100, 40, 300, 50);
        r = page->GetLegendArea();
        // The planted title ends at 40 + 50 = 90, and the legend begins 150 page units below that.
        EXPECT_EQ (r.y, 90 + px (150));
    }
}

TEST_F (PageLayoutTest, PageRectIsThePaperOrTheScrollSystem)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 8, false);
    CPage* page = s.GetPage (0);
    const TRect r = page->GetRect();
    EXPECT_EQ (r.x, 0);
    EXPECT_EQ (r.y, 0);
    EXPECT_EQ (r.w, s.GetScreenPageWidth());
    EXPECT_EQ (r.h, s.GetScreenPageHeight());
    // Keeps the width check above from passing with zero on both sides.
    EXPECT_GT (r.w, 0);
}

TEST_F (PageLayoutTest, ScrollModePutsTheFirstMeasureAtTheSameViewX)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 8, false);
    // The single endless system of scroll mode, holding every measure.
    s.m_scrollLine.Assign (*s.GetLine (0));
    s.m_scrollLine.m_firstBar = 0;
    s.m_scrollLine.m_numBars = s.GetNumBars();
    // The measures still point to the systems of the paged layout. They are turned to the scroll
    // system so that both sides of the link agree.
    for (int b = 0; b < s.GetNumBars(); ++b)
        s.GetBar (b)->m_pLine = &s.m_scrollLine;
    s.m_scrollPage.Init (&s, 0, 0, 1);
    s.m_bScrollMode = true;
    for (int zoom : { 50, 100, 200 })
    {
        SCOPED_TRACE (zoom);
        s.SetZoom (zoom);
        s.m_scrollPage.LayoutLines (LayoutContextOf (&s, &gScreenArtist, {}));
        const int left = s.GetBar (0)->GetLeft();
        EXPECT_LE (left, 277);
        // The slack is 16 page units in screen pixels plus one for rounding, so it grows with the
        // zoom, while 277 stays the upper bound at all three.
        EXPECT_GE (left, 277 - 1 - (int) s.PageToScreen (16.0f));
        const TRect r = s.m_scrollPage.GetRect();
        EXPECT_EQ (r.w, s.m_scrollLine.GetRight() - s.m_scrollLine.GetLeft());
    }
    s.m_bScrollMode = false;
}

TEST_F (PageLayoutTest, AutoSpaceSqueezesALoneSystemAboveTheFooter)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 6, 4, false);
    // With one page and one system there is no gap between systems to close, so the system's own
    // vertical scale has to take up the excess.
    ASSERT_EQ (s.GetPageCount(), 1);
    CPage* page = s.GetPage (0);
    ASSERT_EQ (page->m_numLines, 1);
    CLine* line = s.GetLine (0);
    // Staves far apart: the one system reaches past the page.
    for (int i = 1; i < line->m_numStaves; ++i)
        line->GetStaff (i)->SetVOffset (3000);
    SetFooter (s, 2, "Page #P", 0);

    page->AutoSpace (LayoutContextOf (page->m_pScore, &gScreenArtist, {}), false);

    // The scale must have shrunk the system without reaching zero.
    EXPECT_GT (line->m_vScale, 0.0f);
    EXPECT_LT (line->m_vScale, 1.0f);
    EXPECT_LE (line->GetBottomExtent (LayoutContextOf (line->m_pScore, &gScreenArtist, {})), s.GetPrintableHeight (false) - s.ToLayoutUnits (page->GetFooterHeight()) + 50);
}

// A new score is cut into systems and pages by its own settings, not by those another score
// left in force.
TEST_F (PageLayoutTest, NewScoreIsSetUpWithItsOwnEngraverSettings)
{
    CScore s;
    s.m_engraver.barsPerLine = 2;
    s.m_engraver.linesPerPage = 3;
    s.m_engraver.systemSpace = 1234;
    ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 12, false));
    // Twelve measures at two a system make six systems, and at three systems a page these fill two
    // pages.
    ASSERT_EQ (s.GetLineCount(), 6);
    for (int l = 0; l < s.GetLineCount(); ++l)
        EXPECT_EQ (s.GetLine (l)->m_numBars, 2);
    EXPECT_EQ (s.GetLine (1)->GetVOffset(), 1234);
    EXPECT_EQ (s.GetPageCount(), 2); // three systems a page
}
