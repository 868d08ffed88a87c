// The page view's scroll mode: the fixed left edge with the start of the staves, its double
// click, and the bar-number strip above the view.
#include "MainViewFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "score/CLine.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "views/CLinearEdge.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"

namespace
{
class LinearEdgeTest : public MainViewTest
{
protected:
    // A score of tracks x bars in scroll mode, scrolled right by x.
    CScore* OpenScrolled (int tracks, int bars, int x)
    {
        EXPECT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Scroll.kstx", tracks, bars), false));
        CScore* s = gActiveScore;
        s->SetScrollMode (ProgramLayoutContext (s), true, false);
        gScoreView->SetScore (s);
        View().resized();
        gScoreViewPort->setViewPosition (x, 0);
        View().UpdateLinearEdge();
        return s;
    }
    static int Dark (const juce::Image& image, int y, int x0, int x1)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += image.getPixelAt (x, y).getAlpha() > 200 && image.getPixelAt (x, y).getBrightness() < 0.4f ? 1 : 0;
        return n;
    }
    static int Opaque (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (LinearEdgeTest, TheEdgeKeepsTheStartOfTheStavesInViewWhileTheMusicScrolls)
{
    CScore* s = OpenScrolled (2, 30, 600);
    CLinearEdge& edge = *View().GetLinearEdge();
    ASSERT_TRUE (edge.isVisible());
    ASSERT_EQ (edge.getWidth(), 280);
    const CLine* line = s->GetLine (0);
    CPagePane* pane = gScoreView->GetPagePane (0);
    ASSERT_NE (pane, nullptr);
    const CStaff* staff = line->GetStaff (0);
    const int top = edge.getLocalPoint (pane, juce::Point<int> (0, staff->GetTopLineY (line->GetPage(), 0))).y;
    // unscrolled, where the staves begin
    const int left = pane->getLocalPoint (gScoreView, juce::Point<int> (0, 0)).x + staff->GetLeft (line->GetPage()) + 8;
    ASSERT_GT (left, 0);
    ASSERT_LT (left, edge.getWidth() - 20);

    const juce::Image shot = edge.createComponentSnapshot (edge.getLocalBounds());
    // the top staff line runs from the staves' start to the edge's right border, and nothing
    // is drawn before it on that line
    EXPECT_GT (Dark (shot, top, left + 2, edge.getWidth() - 2), (edge.getWidth() - 4 - left) * 9 / 10);
    EXPECT_EQ (Dark (shot, top, 0, left - 2), 0);
    // the paper is painted down to the page's foot
    EXPECT_EQ (shot.getPixelAt (10, top + 40).getAlpha(), 255);

    // at the start of the score there is no edge
    gScoreViewPort->setViewPosition (0, 0);
    View().UpdateLinearEdge();
    EXPECT_EQ (edge.getWidth(), 0);
}

TEST_F (LinearEdgeTest, ADoubleClickOnTheEdgeSelectsTheTrackOfTheStaffUnderIt)
{
    CScore* s = OpenScrolled (3, 20, 400);
    CLinearEdge& edge = *View().GetLinearEdge();
    const CLine* line = s->GetLine (0);
    CPagePane* pane = gScoreView->GetPagePane (0);
    const auto yOf = [&] (int track) {
        return edge.getLocalPoint (pane, juce::Point<int> (0, line->GetStaff (track)->GetStaffY (line->GetPage(), 0))).y;
    };
    int track = -1, sub = -1;
    ASSERT_TRUE (edge.StaffAt (yOf (1), track, sub));
    EXPECT_EQ (track, 1);
    EXPECT_EQ (sub, 0);
    EXPECT_FALSE (edge.StaffAt (yOf (0) - 200, track, sub));

    const auto click = [&] (int y, int clicks, juce::ModifierKeys mods) {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p (50.0f, (float) y);
        edge.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f,
                                          0.0f, 0.0f, &edge, &edge, now, p, now, clicks, false));
    };
    CSelect& sel = *s->GetSelection();
    click (yOf (1), 1, {}); // a single click does nothing
    EXPECT_EQ (sel.CountSelectedTracks(), 0);
    click (yOf (1), 2, {});
    int first = -1, last = -1;
    ASSERT_TRUE (sel.GetTrackRange (first, last));
    EXPECT_EQ (first, 1);
    EXPECT_EQ (last, 1);
    // with shift the next track joins; without, it replaces
    click (yOf (2), 2, juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (sel.GetTrackRange (first, last));
    EXPECT_EQ (first, 1);
    EXPECT_EQ (last, 2);
    click (yOf (0), 2, {});
    ASSERT_TRUE (sel.GetTrackRange (first, last));
    EXPECT_EQ (first, 0);
    EXPECT_EQ (last, 0);
}

TEST_F (LinearEdgeTest, TheBarNumberStripNumbersTheBarsWhereTheyAreOnScreen)
{
    CScore* s = OpenScrolled (1, 12, 300);
    CLinearHeader& header = *View().GetLinearHeader();
    ASSERT_TRUE (header.isVisible());
    const juce::Image shot = header.createComponentSnapshot (header.getLocalBounds());
    EXPECT_GT (Opaque (shot), 0);
    // a silver line at the left of every bar that is on screen, aligned with the bar
    CPagePane* pane = gScoreView->GetPagePane (0);
    int lines = 0;
    for (int i = 0; i < s->GetNumBars(); ++i)
    {
        const int x = header.getLocalPoint (pane, juce::Point<int> (s->GetBar (i)->GetLeft(), 0)).x;
        if (x < 1 || x >= header.getWidth() - 1)
            continue;
        ++lines;
        EXPECT_EQ (shot.getPixelAt (x, 2), juce::Colour (0xffc0c0c0u)) << i;
        EXPECT_EQ (shot.getPixelAt (x + 3, 2).getAlpha(), 0) << i;
    }
    EXPECT_GT (lines, 3);
}
