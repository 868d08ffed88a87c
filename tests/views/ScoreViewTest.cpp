// The page view in the main view (no window): panes per page, their layout, scrolling, zoom
// gestures, painting and the rulers.
#include "MainViewFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "score/CPage.h"
#include "support/PagePicture.h"
#include "tasks/CScoreTask.h"
#include "tasks/CDragSelect.h"
#include "controls/CBubble.h"
#include "platform/PointerSeam.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainLookAndFeel.h"
#include "views/CPagePane.h"
#include "views/CRuler.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"

namespace
{
// Checks the page view inside a main view that the base fixture sets up, reaching it through the
// globals gScoreView and gScoreViewPort. A test opens a score, writes its fields directly and then
// calls SetZoom, SetScore or resized, because a changed field moves no pane by itself. The result
// is read back as pane bounds, scroll positions, cursor fields or pixels of a component snapshot.
// Mouse input is built by hand and passed straight to the handlers, so no real pointer is needed.
class ScoreViewTest : public MainViewTest
{
protected:
    // Clears what would outlive the test, and does so before the base class takes the view down.
    void TearDown() override
    {
        // The rubber band test points this at a CDragSelect on its own stack, which is gone by the
        // time TearDown runs. A paint during the base teardown would otherwise follow a dangling
        // pointer.
        if (gScoreView != nullptr)
            gScoreView->m_pDragTask = nullptr;
        // Static, so it carries over between tests. A recent time left here would make the next
        // test's first magnify count as a gesture going on, and the cursor would not move to the
        // pointer.
        CScoreView::sLastMagnifyMs = 0;
        MainViewTest::TearDown();
    }

    // Opens a score of 4 tracks x `bars` measures (several pages) and shows it.
    CScore* OpenLong (int bars = 60)
    {
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // method returns one. After a failed open the test goes on with whatever gActiveScore
        // holds.
        EXPECT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Long.kstx", 4, bars), false));
        return gActiveScore;
    }

    static CScoreView& ScoreView() { return *gScoreView; }
    static juce::Viewport& Port() { return *gScoreViewPort; }

    // Returns copies in the coordinates of the panes' parent. A list taken before a relayout is
    // stale afterwards, so call this again after each SetZoom.
    static std::vector<juce::Rectangle<int>> PaneBounds()
    {
        std::vector<juce::Rectangle<int>> out;
        for (int i = 0; i < ScoreView().GetNumPanes(); ++i)
            out.push_back (ScoreView().GetPagePane (i)->getBounds());
        return out;
    }

    // Builds a single click without drag: p, relative to c, is both the current and the mouse-down
    // position, and both times are the same.
    static juce::MouseEvent EventAt (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &c, &c, now, p.toFloat(), now, 1, false);
    }
};
} // namespace

TEST_F (ScoreViewTest, PanesStepByThePageSize)
{
    CScore* s = OpenLong();
    const int pages = s->GetPageCount();
    // The facing-pages part below reads bounds[3], so fewer than four pages must stop the test
    // here.
    ASSERT_GE (pages, 4);
    ASSERT_EQ (ScoreView().GetNumPanes(), pages);
    const int W = s->GetScreenPageWidth(), H = s->GetScreenPageHeight();

    auto bounds = PaneBounds();
    for (int i = 0; i < pages; ++i)
    {
        SCOPED_TRACE (i);
        // The two extra pixels are the shadow lines on the right and bottom, which
        // PanePaintsPaperPageAndShadow checks.
        EXPECT_EQ (bounds[(size_t) i].getWidth(), W + 2);
        EXPECT_EQ (bounds[(size_t) i].getHeight(), H + 2);
        EXPECT_EQ (bounds[(size_t) i].getY(), 0);
        // With panes W + 2 wide, a step of W + 10 leaves 8 empty pixels between neighbours.
        EXPECT_EQ (bounds[(size_t) i].getX(), i * (W + 10));
    }

    // facing pages: 2-3 touch (one pixel apart), 1-2 and 3-4 keep the gap
    s->m_bShowAsBooklet = true;
    // Lays the panes out with the changed flag. The zoom stays as it is, so W and H from above
    // still hold.
    View().SetZoom (-1);
    bounds = PaneBounds();
    EXPECT_EQ (bounds[1].getX() - bounds[0].getX(), W + 10);
    // A step of W + 1 is one less than the pane's width, so the right pane starts on the outer
    // shadow column of the left one. Only the inner shadow line remains between the two pages.
    EXPECT_EQ (bounds[2].getX() - bounds[1].getX(), W + 1);
    EXPECT_EQ (bounds[3].getX() - bounds[2].getX(), W + 10);
    s->m_bShowAsBooklet = false;

    s->m_viewType = 1; // stacked
    View().SetZoom (-1);
    bounds = PaneBounds();
    for (int i = 0; i < pages; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (bounds[(size_t) i].getX(), 0);
        EXPECT_EQ (bounds[(size_t) i].getY(), i * (H + 10));
    }
    // The content height counts the gap after the last page too, and never falls below the visible
    // height of the port.
    EXPECT_EQ (ScoreView().getHeight(), std::max (pages * (H + 10), Port().getMaximumVisibleHeight()));
}

TEST_F (ScoreViewTest, ScrollModeHasOnePane)
{
    CScore* s = OpenLong();
    ASSERT_GT (s->GetPageCount(), 1);
    s->SetScrollMode (ProgramLayoutContext (s), true, false);
    // Binds the same score again, which is what brings the number of panes in line with the new
    // mode.
    ScoreView().SetScore (s);
    EXPECT_EQ (ScoreView().GetNumPanes(), 1);
    // An index past the last pane gives nullptr, so callers can probe without checking the count
    // first.
    EXPECT_EQ (ScoreView().GetPagePane (1), nullptr);
    s->SetScrollMode (ProgramLayoutContext (s), false, false);
    ScoreView().SetScore (s);
    EXPECT_EQ (ScoreView().GetNumPanes(), s->GetPageCount());
}

TEST_F (ScoreViewTest, BindingKeepsPanesAndReplacesChangedKinds)
{
    CScore* s = OpenLong();
    const int pages = s->GetPageCount();
    CPagePane* first = ScoreView().GetPagePane (0);
    CPagePane* second = ScoreView().GetPagePane (1);
    ASSERT_NE (second, nullptr);

    s->GetPage (1)->m_isBlank = 1;
    ScoreView().SetScore (s);
    // Comparing addresses proves that the pane was kept and not rebuilt: page 0 did not change its
    // kind, page 1 did.
    EXPECT_EQ (ScoreView().GetPagePane (0), first);
    ASSERT_NE (ScoreView().GetPagePane (1), nullptr);
    // The kind is checked and not the address, because a new pane may be given the memory the old
    // one has just freed.
    EXPECT_TRUE (ScoreView().GetPagePane (1)->IsBlank());
    EXPECT_EQ (ScoreView().GetPagePane (1)->GetPage(), 1);
    s->GetPage (1)->m_isBlank = 0;

    // a shorter score: the surplus panes go from the end, the first stays
    OpenScores (1);
    EXPECT_EQ (ScoreView().GetNumPanes(), gActiveScore->GetPageCount());
    EXPECT_LT (ScoreView().GetNumPanes(), pages);
    EXPECT_EQ (ScoreView().GetPagePane (0), first);

    // closing the last score takes every pane
    gDocManager.CloseAll();
    // Both the panes and the score pointer must go, or the view would still refer to a closed
    // score.
    EXPECT_EQ (ScoreView().GetNumPanes(), 0);
    EXPECT_EQ (ScoreView().GetScore(), nullptr);
}

TEST_F (ScoreViewTest, UndoAndRedoRebuildThePanesOfAnotherPageCount)
{
    CScore* s = OpenLong();
    const int pages = s->GetPageCount();
    auto* task = new CScoreTask();
    ASSERT_TRUE (task->Begin (s, "Insert Page"));
    // The pages have to be saved before InsertPage changes them, since Undo restores what the task
    // holds.
    ASSERT_TRUE (task->SavePages());
    // Pages count from 0, so the index `pages` is one past the last and the new page goes to the
    // end.
    ASSERT_NE (s->InsertPage (pages), nullptr);
    s->Renumber (false);
    ScoreView().SetScore (s);
    ASSERT_EQ (ScoreView().GetNumPanes(), pages + 1);
    // Hands the task to the score, which makes it the step that Undo takes back. The test does not
    // delete it.
    s->AddTask (task);

    // No SetScore follows the undo or the redo, so the runner itself has to bring the panes up to
    // date.
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetPageCount(), pages);
    EXPECT_EQ (ScoreView().GetNumPanes(), pages);
    CTaskRunner::Redo (*s);
    EXPECT_EQ (ScoreView().GetNumPanes(), pages + 1);
}

TEST_F (ScoreViewTest, ScrollsToBarsPagesAndCorners)
{
    CScore* s = OpenLong();
    const int last = s->GetPageCount() - 1;
    ScoreView().ScrollToPage (last);
    const int atLast = Port().getViewPositionX();
    EXPECT_GT (atLast, 0);
    ScoreView().ScrollToPage (last + 5);
    EXPECT_EQ (Port().getViewPositionX(), atLast) << "beyond the last pane scrolls to the last";

    // Starts from a y other than 0, so that the next check can tell a kept y from one that was
    // reset.
    Port().setViewPosition (atLast, 40);
    ScoreView().ScrollToBar (0);
    EXPECT_EQ (Port().getViewPosition(), juce::Point<int> (0, 40)) << "bar 0 gives x 0 and keeps y";

    const int bar = s->GetFirstBarOfPage (1) + 1;
    ScoreView().ScrollToBar (bar);
    // GetLeft is relative to the page, so the pane's x is added. The 10 pixels leave a margin to
    // the left of the measure.
    EXPECT_EQ (Port().getViewPositionX(), ScoreView().GetPagePane (1)->getX() + s->GetBar (bar)->GetLeft() - 10);

    // stacked, so that both coordinates can reach 10 pixels before the corner
    s->m_viewType = 1;
    View().SetZoom (-1);
    ScoreView().ScrollToPageCorner (2);
    const auto corner = ScoreView().GetPagePane (2)->getPosition();
    // Stacked, pane 2 lies at x 0 and y 2 * (H + 10). Ten pixels before the corner would be x -10,
    // which the viewport limits to 0, and y 2 * H + 10.
    EXPECT_EQ (Port().getViewPosition(), juce::Point<int> (0, corner.y - 10)) << "x 0: the view starts at the pages";
}

TEST_F (ScoreViewTest, ScrollToPositionBringsTheStaffIntoView)
{
    CScore* s = OpenLong();
    const int bar = s->GetFirstBarOfPage (2) + 2;
    ScoreView().ScrollToPosition (3, bar, 0, -1);
    CPagePane* pane = ScoreView().GetPagePane (2);
    const TRect r = s->GetTrkBar (3, bar)->GetPartRect (0);
    // The part's rectangle is relative to its page; adding the pane's position gives the
    // coordinates of the scrolled content, in which getViewArea is measured too.
    const juce::Rectangle<int> target (r.x + pane->getX(), r.y + pane->getY(), r.w, r.h);
    EXPECT_TRUE (Port().getViewArea().contains (target)) << Port().getViewArea().toString() << " " << target.toString();
    // Scrolling also updates the pane that the cursor refers to, not just the view position.
    EXPECT_EQ (s->GetCursor().m_pPagePane, pane);

    // already visible: the view stays
    const auto at = Port().getViewPosition();
    ScoreView().ScrollToPosition (3, bar, 0, -1);
    EXPECT_EQ (Port().getViewPosition(), at);
}

TEST_F (ScoreViewTest, MagnifyZoomsWithinItsRangeOnly)
{
    CScore* s = OpenLong();
    CPagePane& pane = *ScoreView().GetPagePane (0);
    const auto e = EventAt (pane, { 200, 200 });
    ASSERT_EQ (s->GetZoom(), 100);
    // The factor multiplies the current zoom, so 0.24 at 100 % asks for 24 %.
    ScoreView().OnMagnify (e, 0.24f);
    EXPECT_EQ (s->GetZoom(), 100) << "24 % is ignored, not clamped";
    ScoreView().OnMagnify (e, 8.01f);
    EXPECT_EQ (s->GetZoom(), 100) << "801 % is ignored";
    // Exactly 25 % is still accepted, so the lower limit belongs to the range. The next factor of
    // 4.0 works from there: 25 * 4 = 100.
    ScoreView().OnMagnify (e, 0.25f);
    EXPECT_EQ (s->GetZoom(), 25);
    ScoreView().OnMagnify (e, 4.0f);
    EXPECT_EQ (s->GetZoom(), 100);
    EXPECT_EQ (View().GetZoom(), 100);
    EXPECT_EQ (ScoreView().GetPagePane (0)->getWidth(), s->GetScreenPageWidth() + 2) << "the pages are laid out again";

    // Ctrl + wheel on a page: 10 % a notch; a wheel without Ctrl does not zoom
    juce::MouseWheelDetails wheel {};
    // A deltaY of 0.5 counts as one notch here.
    wheel.deltaY = 0.5f;
    pane.mouseWheelMove (EventAt (pane, { 200, 200 }, juce::ModifierKeys::ctrlModifier), wheel);
    EXPECT_EQ (s->GetZoom(), 110);
    wheel.deltaY = -0.5f;
    pane.mouseWheelMove (EventAt (pane, { 200, 200 }, juce::ModifierKeys::ctrlModifier), wheel);
    // The 10 % is taken from the current zoom: 100 goes up to 110, and 110 less 11 is 99. A notch
    // up and a notch down therefore do not cancel out.
    EXPECT_EQ (s->GetZoom(), 99);
    pane.mouseWheelMove (EventAt (pane, { 200, 200 }), wheel);
    EXPECT_EQ (s->GetZoom(), 99);
}

TEST_F (ScoreViewTest, MagnifyMakesThePlaceUnderThePointerCurrent)
{
    CScore* s = OpenLong();
    CPagePane& pane = *ScoreView().GetPagePane (1);
    // the staff of track 2 in the second measure of page 1
    const auto placeOf = [s, &pane] (int track, int barOnPage)
    {
        // Looked up on every call, because a zoom moves the measures and staves. A point computed
        // before the first gesture would miss its staff after it.
        CBar* bar = s->GetBar (s->GetFirstBarOfPage (1) + barOnPage);
        const int y = bar->GetLine()->GetStaff (track)->GetStaffY (bar->GetPage(), 0);
        // These events are sent to the score view and not to the pane, so the page position is
        // shifted by the pane's place.
        return pane.getPosition() + juce::Point<int> (bar->GetCenterX(), y);
    };
    const int bar = s->GetFirstBarOfPage (1) + 1;
    ScoreView().OnMagnify (EventAt (ScoreView(), placeOf (2, 1)), 1.2f);
    EXPECT_EQ (s->GetZoom(), 120);
    EXPECT_EQ (s->GetCursor().m_page, 1);
    EXPECT_EQ (s->GetCursor().m_track, 2);
    EXPECT_EQ (s->GetCursor().m_bar, bar);

    // the same gesture going on: the cursor stays where its first event put it
    ScoreView().OnMagnify (EventAt (ScoreView(), placeOf (0, 2)), 1.25f);
    // The zoom goes on from the last value, 120 * 1.25 = 150, although the pointer now lies on
    // another staff.
    EXPECT_EQ (s->GetZoom(), 150);
    EXPECT_EQ (s->GetCursor().m_track, 2);
    EXPECT_EQ (s->GetCursor().m_bar, bar);

    // Moves the time of the last magnify two seconds back, which looks like a pause between
    // gestures and spares the test a real wait.
    CScoreView::sLastMagnifyMs -= 2000; // a new gesture
    // A factor of 1.0 leaves the zoom alone, so this shows that the start of a gesture places the
    // cursor even without a change of size.
    ScoreView().OnMagnify (EventAt (ScoreView(), placeOf (0, 2)), 1.0f);
    EXPECT_EQ (s->GetCursor().m_track, 0);
    EXPECT_EQ (s->GetCursor().m_bar, bar + 1);
}

// A drag step hides the pointer again each time; the end of the drag gives back the cursor it
// had before the first step, not the hidden one.
TEST_F (ScoreViewTest, AHiddenPointerComesBackAsItWas)
{
    OpenLong();
    LoadCursors();
    CPagePane& pane = *ScoreView().GetPagePane (0);
    SetCursor (&pane, CPagePane::kCursorDrag);
    const juce::MouseCursor before = pane.getMouseCursor();
    // If the pane started with a hidden cursor, the last comparison would hold even when nothing
    // was restored.
    ASSERT_FALSE (before == juce::MouseCursor (juce::MouseCursor::NoCursor));
    pane.ShowPointer (false);
    pane.ShowPointer (false);
    EXPECT_TRUE (pane.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NoCursor));
    pane.ShowPointer (true);
    EXPECT_TRUE (pane.getMouseCursor() == before);
}

TEST_F (ScoreViewTest, NoteToolHidesThePointerAndShowsThePreviewOverTheStaves)
{
    CScore* s = OpenLong();
    LoadCursors();
    // The cursor mode, the palette and the absence of an insert controller together select the
    // note tool. All are globals, so the mode and the sequencer flag are put back at the end.
    gCursorMode = kPencil;
    gToolPanelPage = gToolSet = kNotesPalette;
    gInsertController = -1;
    CPagePane& pane = *ScoreView().GetPagePane (0);
    CCursorComponent& preview = pane.GetCursorComponent();
    CBar* bar = s->GetBar (1);
    const juce::Point<int> over (bar->GetCenterX(), bar->GetLine()->GetStaff (1)->GetStaffY (bar->GetPage(), 0));

    pane.mouseMove (EventAt (pane, over));
    EXPECT_TRUE (preview.isVisible());
    EXPECT_TRUE (pane.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NoCursor));
    // The preview is centred on the pointer, and its size follows the zoom through ScaleToScreen.
    EXPECT_EQ (preview.getBounds().getCentre(), over);
    EXPECT_EQ (preview.getWidth(), s->ScaleToScreen (60));
    EXPECT_EQ (preview.getHeight(), s->ScaleToScreen (90));
    // The preview's record carries the track and measure under the pointer, so it describes the
    // place where the note would go.
    EXPECT_EQ (preview.m_record.m_track, 1);
    EXPECT_EQ (preview.m_record.m_bar, 1);

    // outside the margins the pointer comes back and the preview goes
    pane.mouseMove (EventAt (pane, { 5, 5 }));
    EXPECT_FALSE (preview.isVisible());
    EXPECT_TRUE (pane.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // another pencil tool: a cross-hair, no preview
    gToolSet = kOrnamentsPalette;
    pane.mouseMove (EventAt (pane, over));
    EXPECT_FALSE (preview.isVisible());
    EXPECT_FALSE (pane.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NoCursor));

    // while the sequencer runs only the arrow
    gToolSet = kNotesPalette;
    gFlags[kFlagSeqRunning] = 1;
    pane.mouseMove (EventAt (pane, over));
    EXPECT_FALSE (preview.isVisible());
    EXPECT_TRUE (pane.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    gFlags[kFlagSeqRunning] = 0;
    gCursorMode = kSelectTool;
    FreeCursors();
}

TEST_F (ScoreViewTest, HandDragScrollsByTheWheel)
{
    OpenLong();
    auto& port = *gScoreViewPort;
    port.setViewPosition (400, 300);
    port.SetDragOrigin ({ 100, 100 });
    // 225 pixels of hand movement are one wheel unit: 14 single steps (16 pixels) against it
    port.DragScroll (EventAt (port, { 100, 325 }));
    // Moving the hand down moves the view up, as if the paper were being pulled along: 14 * 16 =
    // 224, so y goes from 300 to 76. Whole steps are scrolled, hence 224 and not 225.
    EXPECT_EQ (port.getViewPosition(), juce::Point<int> (400, 300 - 14 * 16));
    const auto at = port.getViewPosition();
    port.DragScroll (EventAt (port, { 100, 325 }));
    // The distance is measured from the previous step and not from the first origin, otherwise the
    // same event would scroll again.
    EXPECT_EQ (port.getViewPosition(), at) << "a step that did not move does nothing";
}

TEST_F (ScoreViewTest, PanePaintsPaperPageAndShadow)
{
    CScore* s = OpenLong();
    // The shadow and pixel comparisons below need a plain ground without a paper picture.
    s->m_background = 0; // plain white paper
    CPagePane& pane = *ScoreView().GetPagePane (0);
    const juce::Image shot = pane.createComponentSnapshot (pane.getLocalBounds());
    EXPECT_TRUE (pane.IsPainted());
    const int w = pane.getWidth(), h = pane.getHeight();

    // the inner shadow line is opaque, the outer one half transparent
    EXPECT_EQ (shot.getPixelAt (w - 2, h / 2).getARGB(), 0xff555555u);
    EXPECT_EQ (shot.getPixelAt (w / 2, h - 2).getARGB(), 0xff555555u);
    const auto outer = shot.getPixelAt (w - 1, h / 2);
    // Half of 255 is 127. The tolerance of 2 absorbs the rounding when a half transparent colour
    // is stored and read back.
    EXPECT_NEAR (outer.getAlpha(), 127, 2);
    EXPECT_NEAR (outer.getRed(), 0x55, 2);

    // inside, the page as the page drawing draws it
    const juce::Image page = DrawScorePage (*s, 0);
    ASSERT_EQ (page.getWidth(), w - 2);
    int differing = 0;
    for (int y = 0; y < h - 2; ++y)
        for (int x = 0; x < w - 2; ++x)
        {
            const auto a = shot.getPixelAt (x, y), b = page.getPixelAt (x, y);
            // The differences of the three channels are summed first and then compared with 48, so
            // a pixel counts once at most and slight differences in antialiasing do not count.
            differing += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                 + std::abs (a.getBlue() - b.getBlue()) > 48
                             ? 1
                             : 0;
        }
    // Less than one pixel in a thousand may differ; a page of 800 x 1000 pixels allows 799.
    EXPECT_LT (differing, (w - 2) * (h - 2) / 1000);
    const juce::File out (KESTRUNE_TEST_OUTPUT_DIR);
    out.createDirectory();
    // Written for looking at only; nothing compares the file.
    CImageArtist::SavePng (shot, out.getChildFile ("page-pane.png"));
}

TEST_F (ScoreViewTest, RubberBandShowsOnItsOwnPageOnly)
{
    CScore* s = OpenLong();
    s->m_background = 0;
    CPagePane& first = *ScoreView().GetPagePane (0);
    CPagePane& second = *ScoreView().GetPagePane (1);
    // The band runs from (20, 20) to (80, 60), so x 20 lies on its left outline and (30, 25)
    // within its fill.
    const juce::Point<int> inside (30, 25), edge (20, 25); // margins: no ink there
    CDragSelect band;
    band.m_curPage = 0;
    TDragInfo sweep {};
    sweep.start = { 20, 20 };
    sweep.point = { 80, 60 };
    band.StartDrag (&sweep);
    band.Drag (&sweep);
    // The view only borrows this pointer to the local band; TearDown takes it away again.
    ScoreView().m_pDragTask = &band;
    auto shot = first.createComponentSnapshot (first.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (edge.x, edge.y).getARGB(), 0xffff0000u) << "a 1-pixel red outline";
    const auto fill = shot.getPixelAt (inside.x, inside.y);
    EXPECT_EQ (fill.getRed(), 255);
    // White keeps 70 % of its green under the red: 255 * 0.7 = 178.5.
    EXPECT_NEAR (fill.getGreen(), 178, 2) << "red at 0.3 over the paper";
    shot = second.createComponentSnapshot (second.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (inside.x, inside.y).getARGB(), 0xffffffffu) << "another page's band is not drawn";

    // The end point has the same x as the start, which gives a band 0 wide and 40 high.
    sweep.point = { 20, 60 };
    band.Drag (&sweep);
    shot = first.createComponentSnapshot (first.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (edge.x, edge.y).getARGB(), 0xffffffffu) << "a band without width is not drawn";
}

TEST_F (ScoreViewTest, InchRulerHasSixteenStepsOfFourLengths)
{
    CScore* s = OpenLong();
    s->m_bShowRulers = true;
    // The flag alone shows nothing; the main view makes room for the rulers when it lays out its
    // children.
    View().resized();
    CRuler& ruler = View().GetHRuler();
    ASSERT_EQ (ruler.getHeight(), 16);
    const juce::Image img = ruler.createComponentSnapshot (ruler.getLocalBounds());
    const int t = ruler.getHeight();
    // The left edge of page 0 in ruler coordinates, which is where the scale has its zero.
    const int origin = ruler.getLocalPoint (ScoreView().GetPagePane (0), juce::Point<int>()).x;
    ASSERT_GE (origin, t);

    const auto dark = [&img] (int x, int y) { return img.getPixelAt (x, y).getBrightness() < 0.45f; };
    // the major line spans the ruler
    for (int y = 0; y < t - 1; ++y)
        ASSERT_TRUE (dark (origin, y)) << y;
    // ticks of the first inch (no label there), read from the edge next to the page
    std::vector<int> lengths;
    int nextMajor = -1;
    // Walks right, column by column, until a line spans the whole ruler again; that is the next
    // inch.
    for (int x = origin + 1; x < img.getWidth() && nextMajor < 0; ++x)
    {
        int len = 0;
        // Counts dark pixels upwards from row t - 2, because row t - 1 is the border line and dark
        // everywhere. With t = 16, a major line gives 15.
        while (len < t - 1 && dark (x, t - 2 - len))
            ++len;
        if (len == t - 1)
            nextMajor = x;
        else if (len > 0)
            lengths.push_back (len + 1); // the border line covers the tick's last pixel
    }
    // Fifteen ticks between two major lines make sixteen steps. Odd sixteenths are 4 long, eighths
    // 6, quarters 8 and the half inch 10.
    EXPECT_EQ (lengths, std::vector<int> ({ 4, 6, 4, 8, 4, 6, 4, 10, 4, 6, 4, 8, 4, 6, 4 }));
    // The paper is measured in 1200 units to the inch, so this is one inch in screen pixels at the
    // current zoom.
    const float inch = s->PageToScreen (s->ToLayoutUnitsF (1200.0f));
    EXPECT_NEAR (nextMajor - origin, inch, 1.0f);

    // The argument is the number of the sixteenth: 4 is a quarter inch and 6 is three eighths,
    // which matches the fourth and sixth entries of the list above.
    EXPECT_EQ (CRuler::MarkLength (4, true), 8);
    EXPECT_EQ (CRuler::MarkLength (6, true), 6);
}

TEST_F (ScoreViewTest, RulerMarkFollowsAndHides)
{
    OpenLong();
    CRuler& ruler = View().GetHRuler();
    ruler.setSize (300, 16);
    ruler.SetMark (100);
    auto img = ruler.createComponentSnapshot (ruler.getLocalBounds());
    // A mark at 100 shows up at x 119. Row 2 lies above the minor ticks, which cover at most the
    // lower 10 of the 16 rows, so they cannot darken this pixel.
    EXPECT_LT (img.getPixelAt (100 + 16 + 3, 2).getBrightness(), 0.45f);
    // A negative position takes the mark away.
    ruler.SetMark (-1);
    img = ruler.createComponentSnapshot (ruler.getLocalBounds());
    EXPECT_GT (img.getPixelAt (100 + 16 + 3, 2).getBrightness(), 0.6f);
}

TEST_F (ScoreViewTest, InsertPointMovesPastTheLastSlot)
{
    CScore* s = OpenLong();
    std::vector<juce::Point<int>> moves;
    // Catches pointer moves in a list, so the real mouse stays put. The lambda refers to the local
    // vector and has to be removed before the test ends.
    PointerSeam::SetMover ([&moves] (juce::Point<int> p) { moves.push_back (p); });
    CPagePane& pane = *ScoreView().GetPagePane (0);
    CLine* line = s->GetLine (0);
    ASSERT_GT (line->m_numBars, 1);

    s->SetCurrent (1, 0, 0, 0);
    // Slots run from 0 to 1023 within a measure, so 1024 is the first position past its end.
    s->m_cursor.m_slot = 1024;
    s->m_cursor.m_sPos = 2;
    pane.AdvanceInsertPoint (false);
    const auto& c = s->GetCursor();
    EXPECT_EQ (c.m_bar, 1);
    EXPECT_EQ (c.m_slot, 0);
    EXPECT_EQ (c.m_clock, 0.0);
    // The cursor holds pointers beside the indices, and these must move to the new measure
    // together with m_bar.
    EXPECT_EQ (c.m_pBar, s->GetBar (1));
    EXPECT_EQ (c.m_pTrkBar, s->GetTrkBar (1, 1));
    ASSERT_EQ (moves.size(), 1u);
    // The staff position 2 set above survives the move; only the horizontal place changes, to slot
    // 0 of measure 1.
    const juce::Point<int> local (s->GetBar (1)->SlotToX (0, c.m_pStaff), c.m_pStaff->SPosToY (s->GetBar (1)->GetPage(), 2, 0, 0));
    EXPECT_EQ (moves[0], pane.localPointToGlobal (local)) << "the pointer goes to the new insertion point";

    // the last measure of a system keeps the point at its last slot
    const int last = line->m_firstBar + line->m_numBars - 1;
    s->SetCurrent (1, 0, last, 0);
    s->m_cursor.m_slot = 1030;
    pane.AdvanceInsertPoint (true);
    EXPECT_EQ (s->GetCursor().m_bar, last);
    // There is no next measure on this system to go to, so 1030 is cut back to the last valid
    // slot.
    EXPECT_EQ (s->GetCursor().m_slot, 1023);
    EXPECT_EQ (moves.size(), 1u) << "keepPointer leaves the pointer alone";
    PointerSeam::SetMover ({});
}

TEST_F (ScoreViewTest, PositionBubbleTellsInchesOfThePaper)
{
    CScore* s = OpenLong();
    // At 1200 units to the inch this is paper of 8.5 x 11 inches, which the expected texts below
    // rely on.
    ASSERT_EQ (s->GetPageWidth (true), 10200);
    ASSERT_EQ (s->GetPageHeight (true), 13200);
    const int W = s->GetScreenPageWidth(), H = s->GetScreenPageHeight();
    struct Case
    {
        juce::Point<int> p;
        bool fromLeft;
        const char* text;
    };
    // The flag chooses the side from which X is measured: the point (0, H) with false reads 8.50
    // because it lies a full page width from the right edge. Y counts from the top in all three
    // cases.
    for (const Case& c : { Case { { 0, 0 }, true, "X = 0.00\"\nY = 0.00\"" }, Case { { 0, H }, false, "X = 8.50\"\nY = 11.00\"" },
                           Case { { W, H / 2 }, true, "X = 8.50\"\nY = 5.50\"" } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (CScoreView::GetPositionText (*s, c.p, c.fromLeft), c.text);
    }

    auto bubble = ScoreView().CreatePositionBubble();
    ASSERT_NE (bubble, nullptr);
    // The bubble is a child of the main view and not of the page view.
    EXPECT_EQ (bubble->getParentComponent(), &View());
    ScoreView().ShowPositionBubble (*bubble, *ScoreView().GetPagePane (0), { W, H / 2 }, 1, true);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->m_text, "X = 8.50\"\nY = 5.50\"");
    int w = 0, h = 0, oneW = 0, oneH = 0;
    bubble->getContentSize (w, h);
    // A bubble with the first line only gives the height that two lines must exceed.
    CBubble one (nullptr);
    one.m_text = "X = 8.50\"";
    one.getContentSize (oneW, oneH);
    EXPECT_GT (h, oneH) << "both lines have room";
}

TEST (MainLookAndFeel, TooltipSize)
{
    const juce::Font font (13.0f);
    struct Case
    {
        const char* text;
        const char* widest;
        int height;
    };
    // Height grows from 18 for one line to 30 for two and stays at 30 for three, while the width
    // still follows the longest line, even when that is the third.
    for (const Case& c : { Case { "One line", "One line", 18 }, Case { "Two\nlines here", "lines here", 30 },
                           Case { "Three\nshort\nlines, the last longest", "lines, the last longest", 30 } })
    {
        SCOPED_TRACE (c.text);
        const auto size = CMainLookAndFeel::GetTooltipSize (c.text);
        EXPECT_EQ (size.y, c.height);
        // The 10 extra pixels are added to the text width in the same 13 point font.
        EXPECT_EQ (size.x, font.getStringWidth (c.widest) + 10);
    }
}

// A relayout that spreads the systems over more pages gives each new page its pane.
TEST_F (ScoreViewTest, RecalcLayoutGivesEveryNewPageItsPane)
{
    CScore* s = OpenLong();
    const int pages = s->GetPageCount();
    ASSERT_EQ (ScoreView().GetNumPanes(), pages);
    // One system on each page forces the score onto more pages. The minimum and maximum are set to
    // match, so that neither leaves room for another number.
    s->m_systemsPerPage = 1;
    s->m_minSystemsPerPage = 1;
    s->m_maxSystemsPerPage = 1;
    // Runs the relayout as a command, so it can be undone below. As the test never calls SetScore,
    // the new panes have to come from the command itself.
    gDocManager.DoCommand (8737, 0);
    ASSERT_GT (s->GetPageCount(), pages);
    EXPECT_EQ (ScoreView().GetNumPanes(), s->GetPageCount());
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetPageCount(), pages);
    EXPECT_EQ (ScoreView().GetNumPanes(), pages);
}
