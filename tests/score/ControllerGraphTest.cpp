/*
 * Draws the controller graph of one system at a time and checks the oval and the filled rectangle
 * that result. A test puts controller items into measures, picks the controller to show through
 * the host's tool, draws a system and reads the recorded calls back from the artist. Recorded
 * calls pile up, so a test that draws twice clears them in between, unless it expects none.
 */
#include <gtest/gtest.h>
#include "PageDrawFixture.h"
#include "score/CData.h"
#include "score/CTrkBar.h"
#include "support/DrawingFixture.h"
#include "support/TestDocumentHost.h"

class ControllerGraph : public PageDrawFixture
{
protected:
    void AddController (int track, int bar, int clock, int number, int value, int voice = 0)
    {
        CTrkBar* tb = m_score->GetTrkBar (track, bar);
        auto* d = static_cast<CData*> (tb->CreateItem (CONTROLLER_OBJ, clock));
        d->IBarItem (voice, clock, 0);
        d->SetData (number, value);
    }
    void DrawSystem (int n)
    {
        CLine* line = m_score->GetLine (n);
        line->DrawControllerData (InSystem (PageDrawContext (m_artist, *m_score), *line));
    }

    CTestDocumentHost m_host; // its pencil draws the controller a test sets
};

TEST_F (ControllerGraph, OneValueHeldToTheRightAndAcrossLaterSystems)
{
    ASSERT_GE (m_score->GetLineCount(), 2);
    AddController (0, 2, 0, 7, 64);
    AddController (0, 3, 0, 11, 100); // another controller is not shown
    m_host.tool.insertController = 7;
    CStaff* st = m_score->GetLine (0)->GetStaff (0);
    const CPage* page = m_score->GetLine (0)->GetPage();
    const int bottom = st->GetBottomLineY (page, 0);
    // The value scales the staff height by 128ths up from the bottom line: 64 gives half, so a
    // staff 40 high puts the top edge 20 above it.
    const int y = bottom - 64 * st->GetHeight (page, 0) / 128;

    DrawSystem (0);
    ASSERT_EQ (m_artist.Calls ("FillOval").size(), 1u);
    auto fill = m_artist.Calls ("FillPath");
    ASSERT_EQ (fill.size(), 1u);
    const CBar* bar = m_score->GetBar (2);
    EXPECT_EQ (fill[0].args[0], bar->ClockToX (0));
    EXPECT_EQ (fill[0].args[1], y);
    // The arguments are x, y, width and height, so the right and bottom edges are sums.
    EXPECT_EQ (fill[0].args[0] + fill[0].args[2], m_score->GetLine (0)->GetRight());
    EXPECT_EQ (fill[0].args[1] + fill[0].args[3], bottom);

    // The next system holds no item: the value runs across it.
    m_artist.Clear();
    DrawSystem (1);
    EXPECT_TRUE (m_artist.Calls ("FillOval").empty());
    fill = m_artist.Calls ("FillPath");
    ASSERT_EQ (fill.size(), 1u);
    const CLine* second = m_score->GetLine (1);
    EXPECT_EQ (fill[0].args[0], second->GetFirstBar()->GetLeft());
    EXPECT_EQ (fill[0].args[0] + fill[0].args[2], second->GetRight());
    // The height comes from the first system's staff, so both systems need equally high staves.
    const int y2 = second->GetStaff (0)->GetBottomLineY (second->GetPage(), 0) - 64 * st->GetHeight (page, 0) / 128;
    EXPECT_EQ (fill[0].args[1], y2);
}

TEST_F (ControllerGraph, NothingWithoutItemsOrBeforeTheFirst)
{
    AddController (0, 7, 0, 7, 64);
    m_host.tool.insertController = 7;
    DrawSystem (0); // the item lies in a later system
    EXPECT_TRUE (m_artist.Calls ("FillPath").empty());
    m_host.tool.insertController = 11;
    DrawSystem (1);
    EXPECT_TRUE (m_artist.Calls ("FillPath").empty());
}
