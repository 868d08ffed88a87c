// The page view as a user drives it: the main window on the X display, keys and the mouse through
// its peer, on a score made for each test and opened from its file.
#include "MainWindowPeerFixture.h"
#include "PeerWaits.h"
#include "support/PeerMouse.h"
#include "support/XFocus.h"
#include <functional>
#include <optional>
#include <juce_gui_extra/juce_gui_extra.h>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "controls/CDialog.h"
#include "views/CMainWindow.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"
#include "views/CTimePane.h"
#include "views/CTransport.h"
#include "views/CTextInputBox.h"
#include "views/ContentComp.h"
#include "views/CMainView.h"
#include "app/ToolIds.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CDynamic.h"
#include "items/CGuitarFrame.h"
#include "items/CBarNumber.h"
#include "score/CData.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "score/TRecordChain.h"
#include "support/FixturePlace.h"
#include "support/MeasuringArtist.h"
#include "panels/tools/TToolState.h"
#include "playback/CMidi.h"
#include "panels/CChordPanel.h"
#include "panels/CToolPanel.h"
#include "../items/NoteFixture.h"

namespace
{
// Each test runs in the same steps: OpenInWindow builds and opens a score, SlotPoint, HeadOf or
// CentreOf turns a musical place into a point of the page pane, the mouse helpers send the
// gesture, and the test reads the result from the active score. The points come from the current
// layout, so they have to be computed again after an edit or a zoom that moves things.
class PageViewPeerTest : public MainWindowPeerTest
{
protected:
    // each test makes its own score (OpenInWindow)
    void SetUp() override
    {
        // Goes to DocManagerTest directly instead of through MainWindowPeerTest, because the
        // window is not made here: OpenInWindow creates it once the test's score has been saved.
        DocManagerTest::SetUp();
        // The flags are global and outlive a test, so step input is switched off here rather than
        // taken as the last test left it.
        gFlags[kFlagStepInput] = 0;
    }
    void TearDown() override
    {
        // A test can stop in the middle of a gesture, so the view's drag task is cleared before
        // the base class tears down. The view is null when a test never got as far as opening its
        // score.
        if (gScoreView != nullptr)
            gScoreView->m_pDragTask = nullptr;
        // The cursor mode is global too. TKeptTools objects live in the test body and are gone by
        // now, so this assignment has the last word.
        gCursorMode = kSelectTool;
        MainWindowPeerTest::TearDown();
    }

    // A new score of `tracks` x `bars` (changed by `extra` before it is saved) opened in the
    // main window on the display, its first page painted and the keyboard focus in the window.
    CScore* OpenInWindow (int tracks, int bars, const std::function<void (CScore&)>& extra = {})
    {
        {
            // This score lives in its own block and is destroyed before the window exists. What
            // the test works on is the score loaded from the file, so pointers taken inside
            // `extra` must not be kept for later.
            CScore s;
            EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, bars, true));
            // Runs before the save, so its changes reach the test through the file, and they add
            // nothing that the test itself has to undo.
            if (extra)
                extra (s);
            // Save reports success as 0.
            EXPECT_EQ (s.Save (File ("window.kstx").getFullPathName()), 0);
        }
        gMainWindow = new CMainWindow();
        m_mouse.window = gMainWindow;
        // The size is fixed because tests rely on what fits: a later page or a far measure has to
        // lie outside the view before the scrolling under test can be seen.
        gMainWindow->setBounds (0, 0, 1280, 800);
        EXPECT_TRUE (gDocManager.OpenScore (File ("window.kstx"), false));
        EXPECT_NE (gMainWindow->getPeer(), nullptr);
        // Opening does not paint at once. The message loop runs until the pane of page 0 exists
        // and has been painted, and the null checks cover the time before the view and its pane
        // are there.
        RunUntil ([] { return gScoreView != nullptr && gScoreView->GetPagePane (0) != nullptr && gScoreView->GetPagePane (0)->IsPainted(); });
        // Key presses reach the window through the X focus, so without it the tests of the page
        // keys would see no movement.
        EXPECT_TRUE (GiveXFocus (*gMainWindow));
        // The score just loaded, not the one built above. A null result is left for the caller to
        // check.
        return gActiveScore;
    }

    // Follows the main view to its transport without null checks, so it may be called only after
    // OpenInWindow.
    static CTimePane& Time() { return *gMainView->GetTransport()->GetTimePane(); }
    // The transport counts from one while the score counts from zero: the cursor in measure 0
    // shows as 1.
    static int ShownBar() { return Time().Field (CTimePane::CDigitPane::kBar).m_value; }
    static int ShownPage() { return Time().Field (CTimePane::CDigitPane::kPage).m_value; }
    static juce::Point<int> ViewPosition() { return gScoreViewPort->getViewPosition(); }

    // A quarter note of `pitch` at clock on staff position sPos of a track's measure (head type
    // as given, -1 the normal head), the measure's other beats filled with rests.
    static void AddNote (CScore& s, int track, int bar, int clock, int sPos, int pitch, int headType = -1)
    {
        // Adds the note alone. The rests come from Settle, which has to be called after the
        // measure's notes are in. A head type of 0 counts as given; a negative one leaves the head
        // as it was made.
        CNote* n = AddQuarterNote (*s.GetTrkBar (track, bar), clock, sPos, pitch);
        if (headType >= 0)
            n->GetHead (0)->SetHeadTypeBits (headType);
    }
    // A chord symbol of `root` at the start of a track's measure.
    static void AddChordSymbol (CScore& s, int track, int bar, int root)
    {
        CGuitarFrame frame;
        // The defaults come first, since set afterwards they could overwrite the root and bass
        // given below.
        frame.SetDefaults();
        frame.root = frame.bass = (uint8_t) root;
        frame.IBarItem (0, 0, 0);
        s.GetTrkBar (track, bar)->InsertItem (&frame, false);
    }
    // Finishes a measure after notes were put in by hand: the gaps are filled, then the slots are
    // redone, then the beat chart is built from the result. A measure that skips this keeps its
    // gaps, which the test of a respaced measure uses on purpose.
    static void Settle (CScore& s, int track, int bar)
    {
        CTrkBar* tb = s.GetTrkBar (track, bar);
        tb->FillGaps (ProgramLayoutContext (&s), { 0, 0 }, -1, false, true, 0x7fff);
        tb->RedoSlots (0, 0x7fff);
        s.GetBar (bar)->BuildBeatChart (ProgramLayoutContext (&s), true);
    }
    // Reads the active score afresh at each call. Tests call it again after a gesture or an undo
    // instead of keeping the old pointers, as an edit may replace the notes. Rests are not
    // expected in the result: a measure with one quarter and rests counts as one note.
    static std::vector<CNote*> Notes (int track, int bar)
    {
        std::vector<CNote*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (track, bar)->GetNextNoteAll (it);)
            out.push_back (static_cast<CNote*> (it));
        return out;
    }
    static CPagePane* Pane (int page = 0) { return gScoreView->GetPagePane (page); }
    // Track 0 of the measure shows in the score's viewport.
    static bool InView (CScore& s, int bar)
    {
        // A page that has no pane counts as out of view, so the caller gets false and not a null
        // pointer.
        CPagePane* pane = Pane (s.GetPageOfBar (bar));
        if (pane == nullptr)
            return false;
        // This rectangle is relative to the page, while the view area is measured in the whole
        // score view. Adding the pane's position brings them together: x 100 on a pane at x 900 is
        // tested as 1000. An overlap is enough, the measure need not show whole.
        const TRect r = s.GetTrkBar (0, bar)->GetPartRect (0);
        return gScoreViewPort->getViewArea().intersects (juce::Rectangle<int> (r.x, r.y, r.w, r.h) + pane->getPosition());
    }
    // The middle of one head, in the coordinates of its page pane. `part` numbers the heads of a
    // chord from 0. The halves are whole pixels, so a head 9 wide at x 100 gives 104.
    static juce::Point<int> HeadOf (CNote* n, int track, int bar, int part = 0)
    {
        CMeasuringArtist artist (*gActiveScore);
        const TRect r = n->GetExtraRect (FixturePlace (*gActiveScore->GetTrkBar (track, bar), &artist), part);
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    // The middle of an item of a track's measure as the page draws it.
    static juce::Point<int> CentreOf (CScoreItem* item, int track, int bar)
    {
        // A measuring artist stands in for painting, so the rectangle can be asked for without
        // drawing the page. It is the rectangle of the item as a whole, where HeadOf asks for one
        // part.
        CMeasuringArtist artist (*gActiveScore);
        const TRect r = item->GetRect (FixturePlace (*gActiveScore->GetTrkBar (track, bar), &artist));
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    // Collects the items that `status` selects, leaving out deleted ones. The cast is not checked,
    // so T has to be the class of those items or a base of it; the symbol test asks for CBarItem
    // because it merely counts them.
    template <typename T>
    static std::vector<T*> ItemsOf (int track, int bar, int status)
    {
        std::vector<T*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (track, bar)->GetNextItem (it, status);)
            if (! it->IsDeleted())
                out.push_back (static_cast<T*> (it));
        return out;
    }
    // Moves onto `from`, presses, moves there in one-pixel steps and releases, keys held.
    void PeerDrag (juce::Point<int> from, juce::Point<int> delta, juce::ModifierKeys keys = {}, int page = 0)
    {
        // Both points are relative to the pane of `page`, so a drag starts and is measured on one
        // page. The end is given as a distance, which lets tests speak of staff spaces or pixels
        // moved.
        m_mouse.Drag (*Pane (page), from, from + delta, PeerMouse::PixelSteps (delta), keys, PeerMouse::Approach::onto);
        // The events travel through the display and the message loop. Running the loop for 20 ms
        // lets the view handle them before the caller looks at the score.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    void PeerClickOn (juce::Component* c, juce::Point<int> p)
    {
        // Takes a point in the component's own coordinates, for clicks outside the page such as a
        // button or a panel's tab.
        m_mouse.Click (*c, p, {}, 1, PeerMouse::Approach::onto);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    void PeerClick (juce::Point<int> p, juce::ModifierKeys keys = {})
    {
        // Uses the pane of the first page, so the measures clicked this way have to lie on that
        // page.
        m_mouse.Click (*Pane(), p, keys, 1, PeerMouse::Approach::onto);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // The point of a measure's clock on a staff position, in the pane.
    static juce::Point<int> SlotPoint (int track, int bar, int clock, int sPos)
    {
        // The x comes from the measure and the y from the track's staff. A quarter has 480 clocks,
        // so clock 960 is beat 3. Staff positions count from 0 on the middle line and grow
        // upwards, two to a space: -4 is the bottom line, and 8 lies above the staff, clear of the
        // notes these tests add.
        CBar* b = gActiveScore->GetBar (bar);
        CStaff* st = b->GetLine()->GetStaff (track);
        return { b->ClockToX (clock), st->SPosToY (b->GetPage(), sPos, 0, 0) };
    }

};

// Keeps the tool state of the tool panel and puts it back when it goes.
struct TKeptTools
{
    // The values are taken when the object is made, so it has to be declared before the test picks
    // its own tool.
    TToolState saved = gToolState;
    int mode = gCursorMode, page = gToolPanelPage, set = gToolSet, tool = gTool, controller = gInsertController;
    ~TKeptTools()
    {
        // Done in the destructor because a failed ASSERT returns from the test at once, and the
        // tool globals would otherwise carry over to the next test.
        gToolState = saved;
        gCursorMode = mode;
        gToolPanelPage = page;
        gToolSet = set;
        gTool = tool;
        gInsertController = controller;
    }
};
} // namespace

TEST_F (PageViewPeerTest, PageKeysShowThePageTheyMoveToAndEndShowsTheLastMeasure)
{
    CScore* s = OpenInWindow (1, 180);
    ASSERT_NE (s, nullptr);
    // Two steps down and one up need a third page, so a layout that fits fewer stops the test
    // here.
    ASSERT_GE (s->GetPageCount(), 3);
    const int pages = s->GetPageCount();
    for (int p = 0; p < pages; ++p)
        ASSERT_NE (gScoreView->GetPagePane (p), nullptr);
    // the cursor at the far end of the first measure, where a click behind its last note puts it
    TScoreCursor c = s->GetCursor();
    // The clock equals the measure's length, so the cursor is still in measure 0 although this is
    // also where measure 1 begins. Page Down has to count from the measure the cursor belongs to.
    c.m_clock = s->GetBar (0)->GetTotalClocks();
    s->SetCursor (c);

    // the transport shows the cursor at its next tick
    auto shows = [] (int bar, int page) {
        // Waits for both numbers together, up to the time limit. The checks after it then name the
        // wrong value if the wait ran out.
        RunUntil ([&] { return ShownBar() == bar && ShownPage() == page; }, 1000);
        EXPECT_EQ (ShownBar(), bar);
        EXPECT_EQ (ShownPage(), page);
    };
    // the page's corner at the view's, as far as the view scrolls
    auto cornerOf = [] (int page) {
        const auto p = gScoreView->GetPagePane (page)->getPosition();
        // The view cannot scroll past its end, so the expected corner is capped. A view 3000 wide
        // in a viewport of 1200 scrolls to 1800 at most, and a page at x 2000 is then expected
        // with the view at 1800.
        return juce::Point<int> (std::min (p.x, gScoreView->getWidth() - gScoreViewPort->getViewWidth()),
                                 std::min (p.y, gScoreView->getHeight() - gScoreViewPort->getViewHeight()));
    };
    Key (juce::KeyPress (juce::KeyPress::pageDownKey));
    EXPECT_EQ (s->GetCursor().m_bar, s->GetFirstBarOfPage (1));
    // Both numbers are one above the score's own: page index 1 is shown as 2, and its first
    // measure likewise.
    shows (s->GetFirstBarOfPage (1) + 1, 2);
    // Guards the next check. Were the capped corner the origin, a view that never scrolled would
    // pass it.
    ASSERT_NE (cornerOf (1), juce::Point<int>()) << "the view scrolls to page 2";
    EXPECT_EQ (ViewPosition(), cornerOf (1)) << "page 2 on screen";

    Key (juce::KeyPress (juce::KeyPress::pageDownKey));
    shows (s->GetFirstBarOfPage (2) + 1, 3);
    EXPECT_EQ (ViewPosition(), cornerOf (2));

    Key (juce::KeyPress (juce::KeyPress::pageUpKey));
    shows (s->GetFirstBarOfPage (1) + 1, 2);
    EXPECT_EQ (ViewPosition(), cornerOf (1));

    Key (juce::KeyPress (juce::KeyPress::endKey));
    // The last of 180 measures has index 179 and shows as 180.
    EXPECT_EQ (s->GetCursor().m_bar, 179);
    shows (180, pages);
    // the last page is on screen
    const auto last = gScoreView->GetPagePane (pages - 1)->getBounds();
    EXPECT_TRUE (gScoreViewPort->getViewArea().intersects (last));
    // Tests the right edge rather than the page's corner: the last measure is at the end of the
    // score, so the view has to be scrolled as far as it goes.
    EXPECT_EQ (gScoreViewPort->getViewArea().getRight(), gScoreView->getWidth()) << "scrolled to the far end";

    Key (juce::KeyPress (juce::KeyPress::homeKey));
    shows (1, 1);
    EXPECT_EQ (ViewPosition(), juce::Point<int> (0, 0));
}

TEST_F (PageViewPeerTest, AltDragOfANoteLeavesACopySidewaysAndAddsAChordHeadUpwards)
{
    // Both measures hold the same note, so the upward drag starts on one that the sideways drag
    // has not touched.
    CScore* s = OpenInWindow (1, 2, [] (CScore& sc) {
        AddNote (sc, 0, 0, 0, -4, 64); // E4 on beat 1
        Settle (sc, 0, 0);
        AddNote (sc, 0, 1, 0, -4, 64);
        Settle (sc, 0, 1);
    });
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (Notes (0, 0).size(), 1u);
    const int undo = s->GetUndoCount();

    // sideways with Alt: the note goes to beat 3, a copy stays on beat 1
    const juce::Point<int> head = HeadOf (Notes (0, 0)[0], 0, 0);
    // Only the x of beat 3 is used. The drag has no vertical part, so the pitch must still be 64
    // afterwards.
    const int beat3 = SlotPoint (0, 0, 960, -4).x;
    PeerDrag (head, { beat3 - head.x, 0 }, juce::ModifierKeys::altModifier);
    std::vector<CNote*> notes = Notes (0, 0);
    ASSERT_EQ (notes.size(), 2u) << "a copy was left";
    // Notes come in the order of the measure, so the one at clock 0 is the copy and the later one
    // is the note that was dragged. Where exactly it lands is left open, as long as it has left
    // beat 1.
    EXPECT_EQ (notes[0]->GetClock(), 0);
    EXPECT_FALSE (notes[0]->HasSelection()) << "the copy left behind is not selected";
    EXPECT_GT (notes[1]->GetClock(), 0);
    for (CNote* n : notes)
        EXPECT_EQ (n->GetHead (0)->pitch, 64);
    // Leaving the copy and moving the note are one step for the user, so a single undo entry
    // covers both.
    EXPECT_EQ (s->GetUndoCount(), undo + 1);

    // up with Alt in the second measure: the pressed head stays, a new head above it
    const juce::Point<int> second = HeadOf (Notes (0, 1)[0], 0, 1);
    const int space = (int) s->GetBar (1)->GetLine()->GetStaff (0)->GetSpaceSize (s, 0);
    // Up is negative on the screen. Two spaces are four staff positions, enough to land clear of
    // the pressed head.
    PeerDrag (second, { 0, -2 * space }, juce::ModifierKeys::altModifier);
    notes = Notes (0, 1);
    ASSERT_EQ (notes.size(), 1u) << "no second note: a head of the chord";
    ASSERT_EQ (notes[0]->GetNumParts(), 2);
    std::vector<int> pitches { notes[0]->GetHead (0)->pitch, notes[0]->GetHead (1)->pitch };
    // Sorted so that the check does not depend on which of the two heads the chord lists first.
    std::sort (pitches.begin(), pitches.end());
    EXPECT_EQ (pitches[0], 64) << "the pressed head stays";
    EXPECT_GT (pitches[1], 64);
    EXPECT_EQ (s->GetUndoCount(), undo + 2);

    // a plain drag still only moves
    const juce::Point<int> again = HeadOf (Notes (0, 1)[0], 0, 1, 0);
    PeerDrag (again, { 0, 2 * space });
    EXPECT_EQ (Notes (0, 1).size(), 1u);
    // The number of heads and notes is what tells a plain drag from one with Alt, which would have
    // left something behind.
    EXPECT_EQ (Notes (0, 1)[0]->GetNumParts(), 2);
}

TEST_F (PageViewPeerTest, CtrlDragOfATablatureNoteStepsItsFret)
{
    CScore* s = OpenInWindow (1, 1, [] (CScore& sc) {
        sc.GetTrack (0)->SetStaffType (4, 13, 13, true); // strings 76 71 67 62 57 52 at 4 2 0 -2 -4 -6
        // The score is laid out again for the new staff type before the note goes in.
        sc.Recalc (ProgramLayoutContext (&sc));
        AddNote (sc, 0, 0, 0, 0, 69, 34); // the G string, fret 2
        Settle (sc, 0, 0);
    });
    ASSERT_NE (s, nullptr);
    // Confirms that the tablature survived saving and loading; on an ordinary staff the head type
    // would not be a fret.
    ASSERT_EQ (s->GetTrack (0)->m_trackType, CTrack::kTablature);
    ASSERT_EQ (Notes (0, 0).size(), 1u);
    const int undo = s->GetUndoCount();
    const int space = (int) s->GetBar (0)->GetLine()->GetStaff (0)->GetSpaceSize (s, 0);
    PeerDrag (HeadOf (Notes (0, 0)[0], 0, 0), { 0, -space }, juce::ModifierKeys::ctrlModifier);
    const CHead* h = Notes (0, 0)[0]->GetHead (0);
    EXPECT_GT (h->GetHeadType(), 34) << "fret 2 stepped up";
    // Pitch and head type rise together by semitones: type 34 is fret 2 of the string tuned to 67,
    // pitch 69, so type 35 has to give 70.
    EXPECT_EQ (h->pitch, 69 + h->GetHeadType() - 34) << "the pitch follows the fret";
    EXPECT_EQ (h->sPos, 0) << "on its string";
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Note Head");
    const int up = h->GetHeadType();
    // The head is looked up again and dragged down from its new fret. The check asks that the fret
    // fell below the raised one, not for an exact number.
    PeerDrag (HeadOf (Notes (0, 0)[0], 0, 0), { 0, 3 * space }, juce::ModifierKeys::ctrlModifier);
    EXPECT_LT (Notes (0, 0)[0]->GetHead (0)->GetHeadType(), up);
    // One undo for each of the two drags, which brings back fret 2 and its pitch.
    CTaskRunner::Undo (*s);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (Notes (0, 0)[0]->GetHead (0)->GetHeadType(), 34);
    EXPECT_EQ (Notes (0, 0)[0]->GetHead (0)->pitch, 69);
}

TEST_F (PageViewPeerTest, CtrlAltClickCopiesTheSelectionToTheClick)
{
    CScore* s = OpenInWindow (1, 3, [] (CScore& sc) {
        AddNote (sc, 0, 0, 0, -4, 64);
        Settle (sc, 0, 0);
    });
    ASSERT_NE (s, nullptr);
    // A plain click on the head makes the selection that is copied below.
    PeerClick (HeadOf (Notes (0, 0)[0], 0, 0));
    ASSERT_TRUE (Notes (0, 0)[0]->HasSelection());
    ASSERT_TRUE (Notes (0, 2).empty());
    const int undo = s->GetUndoCount();
    // off the notes in the third measure
    PeerClick (SlotPoint (0, 2, 0, 8), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
    ASSERT_EQ (Notes (0, 2).size(), 1u) << "the note was copied there";
    EXPECT_EQ (Notes (0, 2)[0]->GetHead (0)->pitch, 64);
    EXPECT_EQ (Notes (0, 0).size(), 1u) << "and is still where it was";
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    // The copy goes to the clicked measure alone; the one between source and target keeps its
    // rests.
    EXPECT_TRUE (Notes (0, 1).empty());
}

TEST_F (PageViewPeerTest, GraphicExportBandSavesThePartOfThePageItCovers)
{
    CScore* s = OpenInWindow (1, 2, [] (CScore& sc) {
        AddNote (sc, 0, 0, 0, -4, 64);
        Settle (sc, 0, 0);
    });
    ASSERT_NE (s, nullptr);
    TKeptTools kept;
    // Which tool acts is decided by four globals together: the pencil as cursor mode, the page of
    // the tool panel, the palette on it and the number of the tool. The palette tests below set
    // them in the same way.
    gCursorMode = kPencil;
    gToolPanelPage = kSymbolsPage;
    gToolSet = kGraphicsPalette;
    gTool = 12;
    const juce::File picture = File ("band.png");
    int choosers = 0;
    // Answers the program's modal requests in place of a user. The file chooser gets the picture's
    // path and is counted; other requests get the default answer.
    answer = [&] (const TModalRequest& r) {
        if (r.kind != TModalRequest::kFileChooser)
            return TModalAnswer {};
        ++choosers;
        return TModalAnswer { 1, picture };
    };
    const juce::Point<int> from = SlotPoint (0, 1, 0, 12);
    PeerDrag (from, { 120, 60 });
    // The answer refers to locals of this test, so it is taken away as soon as the gesture is
    // over.
    answer = nullptr;
    ASSERT_EQ (choosers, 1);
    ASSERT_TRUE (picture.existsAsFile());
    const juce::Image image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    // The picture has the size of the band in screen pixels, with two pixels allowed for rounding
    // at the edges.
    EXPECT_NEAR (image.getWidth(), 120, 2);
    EXPECT_NEAR (image.getHeight(), 60, 2);
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
    EXPECT_EQ (s->GetSelection()->m_numSelected, 0) << "the band exports; it selects nothing";
}

TEST_F (PageViewPeerTest, ThePencilDragsAControllerValueItIsPressedOn)
{
    CScore* s = OpenInWindow (1, 2, [] (CScore& sc) {
        CTrkBar* tb = sc.GetTrkBar (0, 0);
        // A single value of 64 for controller 7 at clock 480. The pencil below is set to the same
        // controller, so that it finds this value under the press.
        auto* d = static_cast<CData*> (tb->CreateItem (CONTROLLER_OBJ, 480, true));
        d->IBarItem (0, 480, 0);
        d->SetStaff (0);
        d->SetData (7, 64);
    });
    ASSERT_NE (s, nullptr);
    TKeptTools kept;
    gCursorMode = kPencil;
    gToolPanelPage = kSymbolsPage;
    gToolSet = kNotesPalette;
    gInsertController = 7;
    // Reads the pairs from the score at each call, so the same lambda serves after every drag and
    // undo. Items that carry no data, such as rests, are passed over.
    auto values = [s] {
        std::vector<std::pair<int, int>> out; // clock, value
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, 0);)
            if (it->IsData())
                out.push_back ({ it->GetClock(), static_cast<CData*> (it)->GetValue() });
        return out;
    };
    ASSERT_EQ (values().size(), 1u);
    CBar* bar = s->GetBar (0);
    CStaff* st = bar->GetLine()->GetStaff (0);
    const CPage* page = bar->GetPage();
    const int height = st->GetHeight (page, 0), bottom = st->GetBottomLineY (page, 0);
    // The staff's height is the scale for 128 values, with 0 on the bottom line. For a staff 32
    // pixels high, 64 * 32 / 128 puts the dot 16 pixels above it, on the middle.
    const juce::Point<int> dot { bar->ClockToX (480), bottom - 64 * height / 128 };
    const int undo = s->GetUndoCount();
    // straight up by a quarter of the staff's height: the value rises by 32
    PeerDrag (dot, { 0, -height / 4 });
    ASSERT_EQ (values().size(), 1u) << "the value was dragged, no curve drawn";
    EXPECT_EQ (values()[0].first, 480);
    // A quarter of the height is 128 / 4 = 32, so 64 becomes 96. One pixel is worth several values
    // on a small staff, hence the tolerance.
    EXPECT_NEAR (values()[0].second, 96, 2);
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag Data Value");
    // sideways it moves in time
    const juce::Point<int> dot2 { bar->ClockToX (480), bottom - values()[0].second * height / 128 };
    PeerDrag (dot2, { bar->ClockToX (1440) - dot2.x, 0 });
    ASSERT_EQ (values().size(), 1u);
    EXPECT_NEAR (values()[0].first, 1440, 30);
    // Two undos, one per drag, have to restore the clock as well as the value.
    CTaskRunner::Undo (*s);
    CTaskRunner::Undo (*s);
    ASSERT_EQ (values().size(), 1u);
    EXPECT_EQ (values()[0], std::make_pair (480, 64));
    // off the value the pencil draws a curve as before
    PeerDrag ({ bar->ClockToX (1200), bottom - height / 2 }, { 30, 0 });
    // Clock 1200 is far from the value at 480, so the press meets none. Drawing adds values, which
    // is why more than one is left.
    EXPECT_GT (values().size(), 1u);
}

TEST_F (PageViewPeerTest, ZoomBandShowsTheStaffUnderItsCentre)
{
    CScore* s = OpenInWindow (1, 40);
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetLineCount(), 6);
    // The drag is sent to the first page's pane, so system index 5 and those above it have to be
    // on that page.
    ASSERT_EQ (s->GetLine (5)->m_pageNumber, 0);
    TKeptTools kept;
    gCursorMode = kZoomTool;
    // a band from the start of system 3 down to the end of system 5: its centre is in system 4
    CLine* top = s->GetLine (3);
    CLine* bottomLine = s->GetLine (5);
    CBar* first = s->GetBar (top->m_firstBar);
    CBar* last = s->GetBar (bottomLine->m_firstBar + bottomLine->m_numBars - 1);
    const CPage* page = first->GetPage();
    // Starts 4 pixels inside the measure and 20 above the staff; the end point mirrors this, so
    // the band takes in the staves of systems 3 to 5.
    const juce::Point<int> from { first->GetLeft() + 4, top->GetStaff (0)->GetStaffY (page, 0) - 20 };
    const juce::Point<int> to { last->GetRight() - 4, bottomLine->GetStaff (0)->GetStaffY (page, 0) + 20 };
    const int zoom = s->GetZoom();
    PeerDrag (from, to - from);
    EXPECT_NE (s->GetZoom(), zoom);
    const TScoreCursor& c = s->GetCursor();
    // The systems count from 0 here. The press is in 3 and the release in 5, so a cursor in 4 can
    // come from the band's centre alone.
    EXPECT_EQ (c.m_line, 4) << "the cursor is at the band's centre, not at the press";
    // that staff is on screen
    CLine* middle = s->GetLine (4);
    const auto pane = Pane (middle->m_pageNumber)->getBounds();
    // Computed after the zoom, which changes both the pane's position and the staff's place on the
    // page. The staff's y is relative to the page, hence the pane's y added to it.
    const int y = pane.getY() + middle->GetStaff (0)->GetStaffY (middle->GetPage(), 0);
    const auto area = gScoreViewPort->getViewArea();
    EXPECT_TRUE (y >= area.getY() && y < area.getBottom()) << y << " not in " << area.toString();
}

TEST_F (PageViewPeerTest, AltDragOfADynamicLeavesAnUnselectedCopyWhereItWas)
{
    CScore* s = OpenInWindow (1, 1, [] (CScore& sc) {
        AddNote (sc, 0, 0, 0, -4, 64);
        Settle (sc, 0, 0);
        CDynamic dyn;
        dyn.IBarItem (0, 0, 0);
        dyn.SetKind (kDynamicKindP);
        sc.GetTrkBar (0, 0)->InsertItem (&dyn, false);
    });
    ASSERT_NE (s, nullptr);
    std::vector<CDynamic*> dyns = ItemsOf<CDynamic> (0, 0, DYNAMIC_OBJ);
    ASSERT_EQ (dyns.size(), 1u);
    // Both the stored offset and the drawn place are noted before the drag, as the copy has to
    // match the two of them.
    const int h0 = dyns[0]->GetHOffset(), x0 = CentreOf (dyns[0], 0, 0).x;
    const std::vector<int> pitches { Notes (0, 0)[0]->GetHead (0)->pitch };
    PeerDrag (CentreOf (dyns[0], 0, 0), { 60, 0 }, juce::ModifierKeys::altModifier);
    dyns = ItemsOf<CDynamic> (0, 0, DYNAMIC_OBJ);
    ASSERT_EQ (dyns.size(), 2u);
    int stayed = 0, moved = 0;
    for (CDynamic* d : dyns)
    {
        const int x = CentreOf (d, 0, 0).x;
        // The order of the two items is not relied on. The one with the old offset, within a pixel
        // of the old place, is the copy; the other counts as moved if it is more than 30 pixels to
        // the right, half of the drag. One that fits neither leaves both counts short.
        if (d->GetHOffset() == h0 && std::abs (x - x0) <= 1)
        {
            ++stayed;
            EXPECT_FALSE (d->IsSelected()) << "the copy left behind";
        }
        else
            moved += x > x0 + 30 ? 1 : 0;
    }
    EXPECT_EQ (stayed, 1);
    EXPECT_EQ (moved, 1) << "the dragged dynamic moved right";
    ASSERT_EQ (Notes (0, 0).size(), 1u);
    EXPECT_EQ (Notes (0, 0)[0]->GetHead (0)->pitch, pitches[0]) << "nothing else was dragged";
}

TEST_F (PageViewPeerTest, TheSymbolToolPlacesItsSymbolAtThePressItself)
{
    CScore* s = OpenInWindow (1, 2);
    ASSERT_NE (s, nullptr);
    TKeptTools kept;
    gCursorMode = kPencil;
    gToolPanelPage = kSymbolsPage;
    gToolSet = kGraphicsPalette;
    gTool = 6;
    int dialogs = 0;
    answer = [&] (const TModalRequest& r) {
        if (r.kind != TModalRequest::kDialog)
            return TModalAnswer {};
        ++dialogs;
        // Answers the chooser with 1, which accepts it.
        return TModalAnswer { 1, {} };
    };
    const int undo = s->GetUndoCount();
    const juce::Point<int> at = SlotPoint (0, 1, 480, 10);
    // the chooser opens at the press and takes its release: the press alone places the symbol
    m_mouse.Pause();
    // First the pointer alone, then the same point with the left button down. The release is sent
    // later, so the checks in between see the effect of the press.
    m_mouse.Send (*Pane(), at, {});
    m_mouse.Send (*Pane(), at, juce::ModifierKeys::leftButtonModifier);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (dialogs, 1);
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr) << "no drag waits for a release";
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    int symbols = 0;
    // Looks through both measures, so a second symbol that strayed into the other one would be
    // counted as well.
    for (int b = 0; b < 2; ++b)
        symbols += (int) ItemsOf<CBarItem> (0, b, SYMBOL_OBJ).size();
    EXPECT_EQ (symbols, 1);
    // The button comes up while the scripted answer is still in place, so a second dialog at the
    // release would be counted.
    m_mouse.Send (*Pane(), at, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    answer = nullptr;
    EXPECT_EQ (s->GetUndoCount(), undo + 1) << "the release adds nothing";
    EXPECT_EQ (dialogs, 1);
}

TEST_F (PageViewPeerTest, TheParenthesesToolPutsAChordSymbolInParentheses)
{
    CScore* s = OpenInWindow (1, 1, [] (CScore& sc) {
        AddNote (sc, 0, 0, 0, -4, 64);
        Settle (sc, 0, 0);
        AddChordSymbol (sc, 0, 0, 0);
    });
    ASSERT_NE (s, nullptr);
    std::vector<CGuitarFrame*> frames = ItemsOf<CGuitarFrame> (0, 0, GUITARFRAME_OBJ);
    ASSERT_EQ (frames.size(), 1u);
    // The flag has to be clear at first, or the check after the click would prove nothing.
    ASSERT_EQ (frames[0]->flags & CGuitarFrame::kShowParen, 0);
    TKeptTools kept;
    gCursorMode = kPencil;
    gToolPanelPage = kSymbolsPage;
    gToolSet = kGroupsPalette;
    gTool = 13;
    const int undo = s->GetUndoCount();
    PeerClick (CentreOf (frames[0], 0, 0));
    // Fetched again, since the edit may have replaced the item that was clicked.
    frames = ItemsOf<CGuitarFrame> (0, 0, GUITARFRAME_OBJ);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_NE (frames[0]->flags & CGuitarFrame::kShowParen, 0);
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Add Parentheses");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (ItemsOf<CGuitarFrame> (0, 0, GUITARFRAME_OBJ)[0]->flags & CGuitarFrame::kShowParen, 0);
}

TEST_F (PageViewPeerTest, TheEraserOnAStaffRemovesItOrItsTrack)
{
    CScore* s = OpenInWindow (2, 2, [] (CScore& sc) {
        // Track 0 becomes a grand staff and track 1 keeps a single staff, one for each of the
        // eraser's two outcomes.
        sc.GetTrack (0)->SetStaffType (CTrack::kTwoStaves, 0, 0, true);
        sc.Recalc (ProgramLayoutContext (&sc));
        AddNote (sc, 0, 0, 0, -4, 64);
        Settle (sc, 0, 0);
    });
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 2);
    ASSERT_EQ (s->GetTrack (0)->m_trackType, CTrack::kTwoStaves);
    TKeptTools kept;
    gCursorMode = kEraser;
    const int undo = s->GetUndoCount();
    // A point one pixel inside the right end of a track's staff in the first system. `row` 0 is
    // the upper staff of the track and 1 the lower. So far right the click is on the staff and
    // clear of the note on beat 1.
    auto endOf = [s] (int track, int row) {
        CStaff* st = s->GetLine (0)->GetStaff (track);
        const CPage* page = s->GetLine (0)->GetPage();
        return juce::Point<int> (st->GetRight (page) - 1, st->GetStaffY (page, row));
    };
    // the lower staff of the grand staff
    PeerClick (endOf (0, 1));
    EXPECT_EQ (s->GetNumTracks(), 2);
    EXPECT_EQ (s->GetTrack (0)->m_trackType, CTrack::kOneStaff);
    EXPECT_EQ (Notes (0, 0).size(), 1u) << "the upper staff keeps its notes";
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    // Undone before the second click, so that the track is deleted from the score as it was
    // opened.
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetTrack (0)->m_trackType, CTrack::kTwoStaves);
    // a track of one staff goes
    PeerClick (endOf (1, 0));
    // The track has no other staff to keep, so the same tool removes the whole track here.
    EXPECT_EQ (s->GetNumTracks(), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Delete Track");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetNumTracks(), 2);
}

TEST_F (PageViewPeerTest, TheEraserOnANumberShownByAnEarlierMeasuresItemErasesThatItem)
{
    CScore* s = OpenInWindow (1, 24, [] (CScore& sc) {
        CBarNumber numbers; // a number at each system's start
        // One item on the first measure numbers the later systems too, which is the case under
        // test: the number is drawn at a measure that does not hold the item.
        sc.GetBar (0)->SetBarNumberItem (&numbers);
        sc.Recalc (ProgramLayoutContext (&sc));
    });
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetLineCount(), 2);
    CBar* shown = s->GetBar (s->GetLine (1)->m_firstBar);
    // Links the measure's items before its pointer to a number item is read; the same is done
    // below after the erasing and after the undo.
    shown->LinkItems();
    ASSERT_EQ (shown->m_pBarNumber, nullptr) << "the second system's first measure has no item of its own";
    CBarNumber* ruling = CBarNumber::GetRulingItem (shown, false);
    ASSERT_NE (ruling, nullptr) << "an earlier measure's item numbers it";
    // The index of the measure whose item supplies the number. It is noted now, because the item
    // itself will be gone when the result is checked.
    const int owner = shown->m_measureNumber.bar;
    ASSERT_GE (owner, 0);
    // the number drawn at the start of the second system
    juce::Point<int> at { -1, -1 };
    {
        CMeasuringArtist artist (*s);
        const CPage* page = shown->GetPage();
        const TRect visible { 0, 0, Pane()->getWidth(), Pane()->getHeight() };
        const int top = s->GetLine (1)->GetStaff (0)->GetTopLineY (page, 0);
        // Searches the area around the start of the second system pixel by pixel with the
        // program's own hit test, so the test needs no knowledge of where the number is drawn. The
        // -1 in `at` means nothing found yet, and the first hit ends both loops.
        for (int y = top - 80; y < top + 4 && at.x < 0; ++y)
            for (int x = shown->GetLeft() - 80; x < shown->GetLeft() + 80 && at.x < 0; ++x)
            {
                // A copy of the cursor, so the score's own one stays put while the staff under
                // each point is looked up.
                TScoreCursor c = s->GetCursor();
                c.m_page = page->m_number;
                s->FindStaffAt ({ x, y }, &c);
                const THitResult r = s->HitTestBars (artist, { x, y }, c, visible);
                // The hit also has to name the measure sought, as the area can touch things that
                // belong to others.
                if (r.code == 2 && r.info.kind == 3 && r.info.bar == shown)
                    at = { x, y };
            }
    }
    ASSERT_GE (at.x, 0) << "no measure number drawn there";
    TKeptTools kept;
    gCursorMode = kEraser;
    const int undo = s->GetUndoCount();
    PeerClick (at);
    s->GetBar (owner)->LinkItems();
    EXPECT_EQ (s->GetBar (owner)->m_pBarNumber, nullptr) << "the item that showed the number was erased";
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Delete Measure Item");
    CTaskRunner::Undo (*s);
    s->GetBar (owner)->LinkItems();
    EXPECT_NE (s->GetBar (owner)->m_pBarNumber, nullptr);
}

namespace
{
// The MIDI hub of the test: what the program sends out.
class CSentLog : public CMidi
{
public:
    // Keeps the message and reports success without passing it on, so nothing sounds and the test
    // can read what would have been sent.
    bool SendMessage (int, int, const juce::MidiMessage& m) override
    {
        sent.push_back (m);
        return true;
    }
    std::vector<juce::MidiMessage> sent;
};
} // namespace

TEST_F (PageViewPeerTest, CtrlClickOnAHeadOfASelectedChordAddsItAndSoundsIt)
{
    CScore* s = OpenInWindow (1, 1, [] (CScore& sc) {
        CNote* n = AddQuarterNote (*sc.GetTrkBar (0, 0), 0, -4, 64);
        // The chord replaces the single note, so the returned pointer is the one to go on with.
        // Head 0 is the E4; head 1 gets its pitch in the next statement, where 71 is what the
        // sound check listens for.
        n = AddChordHeads (*sc.GetTrkBar (0, 0), n, { -4, 0 }); // E4 and B4
        n->GetHead (1)->pitch = 71;
        Settle (sc, 0, 0);
    });
    ASSERT_NE (s, nullptr);
    // Puts the program's own MIDI hub back at the end of the test, also when an ASSERT leaves it
    // early.
    struct TKeptHub
    {
        CMidi* saved = gCurMidi;
        ~TKeptHub() { gCurMidi = saved; }
    } keptHub;
    auto hub = std::make_unique<CSentLog>();
    gCurMidi = hub.get();
    gPrefs.m_bDragNote = 0; // the press on the lower head sounds nothing of its own
    ASSERT_EQ (Notes (0, 0).size(), 1u);
    ASSERT_EQ (Notes (0, 0)[0]->GetNumParts(), 2);
    PeerClick (HeadOf (Notes (0, 0)[0], 0, 0, 0));
    ASSERT_TRUE (Notes (0, 0)[0]->GetHead (0)->IsSelected());
    ASSERT_FALSE (Notes (0, 0)[0]->GetHead (1)->IsSelected());
    // Forgets what the first click may have sent, so the counts below belong to the Ctrl-click.
    hub->sent.clear();
    PeerClick (HeadOf (Notes (0, 0)[0], 0, 0, 1), juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (Notes (0, 0)[0]->GetHead (1)->IsSelected());
    EXPECT_TRUE (Notes (0, 0)[0]->GetHead (0)->IsSelected());
    int ons = 0;
    for (const auto& m : hub->sent)
        if (m.isNoteOn())
        {
            ++ons;
            EXPECT_EQ (m.getNoteNumber(), 71);
        }
    EXPECT_EQ (ons, 1) << "the added head is heard";
    // The note ends some time after it starts, so the loop runs until a note-off arrives or the
    // time is up. The check that follows also asks for the right pitch.
    RunUntil ([&] { return std::any_of (hub->sent.begin(), hub->sent.end(), [] (const juce::MidiMessage& m) { return m.isNoteOff(); }); }, 1000);
    EXPECT_TRUE (std::any_of (hub->sent.begin(), hub->sent.end(), [] (const juce::MidiMessage& m) { return m.isNoteOff() && m.getNoteNumber() == 71; }));
}

TEST_F (PageViewPeerTest, AChordSymbolClickedWhileTheChordsPageShowsBecomesItsChord)
{
    CScore* s = OpenInWindow (1, 2, [] (CScore& sc) {
        AddNote (sc, 0, 1, 0, -4, 64);
        Settle (sc, 0, 1);
        AddChordSymbol (sc, 0, 1, 2); // D
    });
    ASSERT_NE (s, nullptr);
    TKeptTools kept;
    ASSERT_NE (gToolPanelBtn, nullptr);
    PeerClickOn (gToolPanelBtn, gToolPanelBtn->getLocalBounds().getCentre());
    // the tab is clicked where it stands once the panel has slid in
    WaitForPanelSlides();
    ASSERT_TRUE (gToolPanel->isShowing());
    // Tabs are clicked by position: 5/8 of the width is the middle of the third quarter, 9 pixels
    // below the panel's top.
    PeerClickOn (gToolPanel, { gToolPanel->getWidth() * 5 / 8, 9 }); // the "Chords" tab
    WaitForPanelSlides();
    RunUntil ([] { return gChordPanel != nullptr && gChordPanel->isShowing(); });
    ASSERT_TRUE (gChordPanel->isShowing());
    gCursorMode = kSelectTool;
    // Set to another root than the D in the score, so that the 2 found at the end can have come
    // only from the click.
    gCurChordFrame.root = 0;
    std::vector<CGuitarFrame*> frames = ItemsOf<CGuitarFrame> (0, 1, GUITARFRAME_OBJ);
    ASSERT_EQ (frames.size(), 1u);
    PeerClick (CentreOf (frames[0], 0, 1));
    EXPECT_TRUE (ItemsOf<CGuitarFrame> (0, 1, GUITARFRAME_OBJ)[0]->IsSelected());
    EXPECT_EQ (gCurChordFrame.root, 2) << "the page shows the clicked chord";
}

namespace
{
// Shares one score among the selection tests: the measures are alike, so a selection can be read
// off as one flag per measure.
struct PageSelectClickPeerTest : PageViewPeerTest
{
    // A quarter note at the start of each of four measures, the rest of each filled with rests.
    CScore* OpenFourNotes()
    {
        return OpenInWindow (1, 4, [] (CScore& sc) {
            for (int b = 0; b < 4; ++b)
            {
                AddNote (sc, 0, b, 0, -4, 64);
                Settle (sc, 0, b);
            }
        });
    }
    // One flag per measure, in order. `at` throws if a measure has lost its note, which fails the
    // test instead of reading past the end.
    static std::vector<bool> FirstNotesSelected()
    {
        std::vector<bool> out;
        for (int b = 0; b < 4; ++b)
            out.push_back (Notes (0, b).at (0)->HasSelection());
        return out;
    }
};

TEST_F (PageSelectClickPeerTest, AShiftClickSelectsFromTheLastClickToTheClickedPlace)
{
    ASSERT_NE (OpenFourNotes(), nullptr);
    ASSERT_EQ (Notes (0, 3).size(), 1u);
    PeerClick (SlotPoint (0, 0, 0, 8)); // above the first note: nothing selected, the anchor set
    EXPECT_EQ (FirstNotesSelected(), (std::vector<bool> { false, false, false, false }));
    // Clock 960 lies behind the note on beat 1, so the third measure's note is inside the span and
    // the fourth's is not.
    PeerClick (SlotPoint (0, 2, 960, 8), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (FirstNotesSelected(), (std::vector<bool> { true, true, true, false }));
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, 0) << "the cursor goes to the start of the span";
    // a further Shift-click keeps the anchor and moves the far end back
    PeerClick (SlotPoint (0, 1, 960, 8), juce::ModifierKeys::shiftModifier);
    // The anchor is still the first click. Had it moved to the second one, the span would run from
    // measure 2 to 3 and leave the first note out.
    EXPECT_EQ (FirstNotesSelected(), (std::vector<bool> { true, true, false, false }));
}

TEST_F (PageSelectClickPeerTest, ABandBegunLeftOfTheStaffStillSelectsWhatItMeets)
{
    ASSERT_NE (OpenFourNotes(), nullptr);
    CBar* first = gActiveScore->GetBar (0);
    const int left = first->GetLine()->GetStaff (0)->GetLeft (first->GetPage());
    // The press is 6 pixels left of the staff and above it, where there is no measure under the
    // pointer. The release at clock 240 is half a beat in and below the staff, so the band
    // encloses the first note and stops well before the second measure.
    const juce::Point<int> from (left - 6, SlotPoint (0, 0, 0, 10).y);
    const juce::Point<int> to = SlotPoint (0, 0, 240, -10);
    ASSERT_GT (to.x, from.x);
    PeerDrag (from, to - from);
    EXPECT_EQ (FirstNotesSelected(), (std::vector<bool> { true, false, false, false }));
}

TEST_F (PageSelectClickPeerTest, ADoubleClickOnTheStaffSelectsTheMeasure)
{
    ASSERT_NE (OpenFourNotes(), nullptr);
    // The same point as a single click above the staff would use, with a click count of 2.
    m_mouse.Click (*Pane(), SlotPoint (0, 1, 960, 8), {}, 2, PeerMouse::Approach::onto);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (FirstNotesSelected(), (std::vector<bool> { false, true, false, false }));
    // The staff itself is marked as selected, not just its note, and the neighbouring measure's
    // staff is not.
    EXPECT_TRUE (gActiveScore->GetTrkBar (0, 1)->IsStaffSelected (0));
    EXPECT_FALSE (gActiveScore->GetTrkBar (0, 0)->IsStaffSelected (0));
}
} // namespace

TEST_F (PageViewPeerTest, PasteSpecialAsksAtTheCursor)
{
    CScore* s = OpenInWindow (1, 8, [] (CScore& sc) {
        AddNote (sc, 0, 0, 0, 0, 71);
        Settle (sc, 0, 0);
    });
    ASSERT_NE (s, nullptr);
    s->GetSelection()->SelectTrkBar (0, -32767, 0);
    ASSERT_TRUE (Choose (MenuBarItem ("Edit", "Copy", kCmdCopy)));
    // Moves the position away from the copied measure, both in the document manager and in the
    // score, so the dialog has a place of its own to point at.
    gDocManager.SetCurrentPosition (false, 0, 3, 0);
    s->SetCurrentClock (3, 0);
    std::optional<juce::Point<int>> target, cursor;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kDialog && r.title == "Paste Special")
            if (auto* dlg = dynamic_cast<CDialog*> (r.component))
            {
                // Both points are read while the dialog is being asked, so they describe the same
                // state of the screen.
                target = juce::Point<int> (dlg->m_frame.m_target[0], dlg->m_frame.m_target[1]);
                cursor = gDocManager.GetCursorScreenPoint (0);
            }
        // Answers 0, which cancels the dialog, so the undo count must not change.
        return TModalAnswer { 0, {} };
    });
    const int undo = s->GetUndoCount();
    ASSERT_TRUE (Choose (MenuBarItem ("Edit", "Paste Special", kCmdPasteSpecial)));
    ASSERT_TRUE (target.has_value()) << "the dialog was asked";
    // the point the dialog points at is the cursor's on the screen, three spaces left of the
    // measure's right edge on the middle line of its staff
    EXPECT_EQ (*target, *cursor);
    EXPECT_TRUE (Pane()->getScreenBounds().contains (*cursor));
    EXPECT_EQ (s->GetUndoCount(), undo) << "cancelled: nothing pasted";
}

TEST_F (PageViewPeerTest, PasteThatAdvancesShowsWhereThePastedMeasuresEnd)
{
    TPreferences kept = gPrefs;
    gPrefs.m_bAdvanceAfterPaste = 1;
    CScore* s = OpenInWindow (1, 180, [] (CScore& sc) {
        for (int b = 0; b < sc.GetNumBars(); ++b)
        {
            AddNote (sc, 0, b, 0, 0, 71);
            Settle (sc, 0, b);
        }
    });
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetPageCount(), 3);
    // the measures up to the third page, pasted over themselves from the first measure on
    const int end = s->GetFirstBarOfPage (2);
    ASSERT_GT (end, 1);
    for (int b = 0; b < end; ++b)
        s->GetSelection()->SelectTrkBar (0, -32767, b);
    ASSERT_TRUE (Choose (MenuBarItem ("Edit", "Copy", kCmdCopy)));
    gDocManager.SetCurrentPosition (false, 0, 0, 0);
    s->SetCurrentClock (0, 0);
    // Back to the top left corner, so that the target is out of sight and the view has to scroll
    // to show it.
    gScoreViewPort->setViewPosition (0, 0);
    RunUntil ([] { return true; }, 100);
    const auto inView = [s] (int bar) { return InView (*s, bar); };
    ASSERT_TRUE (inView (0));
    ASSERT_FALSE (inView (end)) << "the measure after the pasted ones lies out of sight";
    struct TMoves : CCursorListener
    {
        int moved = 0;
        void CursorMoved (CScore&) override { ++moved; }
    } moves;
    // Registered for the paste alone. The listener is a local object, so it is removed again
    // before the test goes on.
    gDocManager.AddCursorListener (&moves);
    ASSERT_TRUE (Choose (MenuBarItem ("Edit", "Paste", kCmdPaste)));
    gDocManager.RemoveCursorListener (&moves);
    RunUntil ([] { return true; }, 100);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Paste");
    // whole measures from a measure's start end on a barline: the cursor stands at the start
    // of the next measure
    EXPECT_EQ (s->GetCursor().m_bar, end);
    // Clock 0 of the next measure, not the far end of the last pasted one, although both are the
    // same moment.
    EXPECT_EQ (s->GetCursor().m_clock, 0);
    EXPECT_GE (moves.moved, 1) << "the document's position moved with the cursor";
    EXPECT_TRUE (inView (end)) << "the view followed";
    gPrefs = kept;
}

// A measure respaced by a command while the view shows another part of the score: the view
// scrolls to the cursor, where the edit happened.
TEST_F (PageViewPeerTest, AMeasureRespacedOutOfSightIsScrolledIntoView)
{
    TPreferences kept = gPrefs;
    gPrefs.m_bAutoSpace = 1;
    // the measure far on holds a lone quarter
    constexpr int far = 150;
    CScore* s = OpenInWindow (1, 180, [] (CScore& sc) {
        for (int b = 0; b < sc.GetNumBars(); ++b)
        {
            AddNote (sc, 0, b, 0, 0, 71);
            // The measure in question keeps its gap after the quarter. Filled like the others, it
            // would leave the command nothing to do.
            if (b != far)
                Settle (sc, 0, b);
        }
    });
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetPageOfBar (far), 2);
    gDocManager.SetCurrentPosition (false, 0, far, 0);
    s->SetCurrentClock (far, 0);
    // Setting the cursor may have scrolled the view, so it is put back to the start with the
    // cursor left far away.
    gScoreViewPort->setViewPosition (0, 0);
    RunUntil ([] { return true; }, 100);
    const auto inView = [s] (int bar) { return InView (*s, bar); };
    ASSERT_EQ (s->GetCursor().m_bar, far);
    ASSERT_FALSE (inView (far)) << "the cursor's measure lies out of sight";
    ASSERT_TRUE (Choose (MenuBarItem ("Measures", "Fill in Rests", kCmdFillInRests)));
    RunUntil ([] { return true; }, 100);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Fill in Rests");
    EXPECT_TRUE (inView (far)) << "the view followed the edit";
    gPrefs = kept;
}
