// The track view as a user reaches it: the main window on the X display with the
// engraved-pages fixture (Flute, Cello), Shift+D, and the rows, blocks, header and cells pressed
// and dragged through the window's peer.
#include "../MainWindowPeerFixture.h"
#include "support/ReferenceImage.h"
#include "app/Flags.h"
#include "audio/CAudioEngine.h"
#include "commands/CurrentRecords.h"
#include "items/CHitPoint.h"
#include "items/CTempo.h"
#include "panels/CLibraryPanel.h"
#include "panels/CInfoPanel.h"
#include "panels/CTrackInfoPanel.h"
#include "score/CBar.h"
#include "items/CBarNumber.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CCruise.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainView.h"
#include "views/CTrackViewContainer.h"
#include "views/CTransport.h"
#include "score/TTimeRange.h"
#include "views/linear/CTrackDataHeader.h"
#include "views/linear/LinearBars.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

namespace
{
// Both constants are plain ints so they can pass through the int mods parameters of Drag and
// Click, which wrap them in juce::ModifierKeys.
const int kLeft = juce::ModifierKeys::leftButtonModifier;
// Ctrl and Alt are held together wherever a test uses this value.
const int kControl = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;

// The shared base of the tests below. It gives them the track view of the real main window, with
// helpers that send input through the peer and then run the message loop, so that a test can read
// the resulting state right after the call.
class TrackViewPeerTest : public MainWindowPeerTest
{
protected:
    // The base fixture has to run first, because gMainView is read straight after it. A null view
    // is a fatal failure here, and googletest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        MainWindowPeerTest::SetUp();
        m_view = gMainView->GetTrackView();
        ASSERT_NE (m_view, nullptr);
    }
    // These are globals that outlive a test. They are reset here rather than at the end of each
    // test because a failed ASSERT leaves the body early, and a running flag or a shown band left
    // behind would change the layout and the input handling of the next test.
    void TearDown() override
    {
        gFlags[kFlagSeqRunning] = 0;
        gShowMarkers = gShowTempos = gShowMeters = gShowKeys = gShowRepeats = false;
        MainWindowPeerTest::TearDown();
    }
    // The ASSERT returns from this helper alone, so a view that fails to appear marks the test as
    // failed but does not stop its body.
    void ShowTrackView()
    {
        Key (juce::KeyPress ('D', juce::ModifierKeys::shiftModifier, 'D'));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        ASSERT_TRUE (m_view->isShowing());
    }
    // Runs the message loop for 30 milliseconds so that queued work such as repaints and posted
    // messages is handled before the caller looks at the result.
    void Settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }
    // A press at `from`, drag steps of 5 pixels to `to` and a release there, all in c's pixels.
    void Drag (juce::Component* c, juce::Point<int> from, juce::Point<int> to, int mods = 0)
    {
        // The longer axis decides the count, with at least one step. From (60, 10) to (60, 60) is
        // 50 pixels, so 10 steps; a drag of 2 pixels gives 2 / 5 = 0, which is raised to 1 so that
        // a move still happens.
        const int steps = std::max (1, std::max (std::abs (to.x - from.x), std::abs (to.y - from.y)) / 5);
        m_mouse.Drag (*c, from, to, steps, juce::ModifierKeys (mods), PeerMouse::Approach::onto);
        Settle();
    }
    void Click (juce::Component* c, juce::Point<int> p, int mods = 0, int clicks = 1)
    {
        m_mouse.Click (*c, p, juce::ModifierKeys (mods), clicks);
        Settle();
    }
    // Returns the picture of the whole main window, so its pixels are window pixels and body
    // coordinates must be converted before reading it. The PNG is written as well, for looking at
    // after a run.
    juce::Image Shot (const juce::String& name)
    {
        const auto shot = gMainWindow->createComponentSnapshot (gMainWindow->getLocalBounds());
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile (name));
        // A juce::FileOutputStream on an existing file starts at its end. Without going back to 0
        // and truncating, a second run would append its picture to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
        return shot;
    }
    // The middle of measure `bar`'s block in the row of `track` (body pixels).
    juce::Point<int> BlockCentre (int track, int bar)
    {
        // The linear positions of the measures depend on the zoom, so they are laid out again
        // before m_linearX and m_linearWidth are read. At zoom 20 measure 0 starts at 2 and is 192
        // wide, which puts its centre at x 98.
        LayoutLinearBars ((float) m_view->m_viewPort.GetZoom());
        const CBar* b = gActiveScore->GetBar (bar);
        // The height of track 0 stands for all rows, so the result holds only while the rows are
        // equally high. With 44 pixels the centre of row 1 is at 44 + 22 = 66.
        const int h = gActiveScore->GetTrack (0)->m_viewHeight;
        return { (int) (b->m_linearX + b->m_linearWidth / 2), track * h + h / 2 };
    }
    // True when the staff of this track in this measure is selected for all parts; the measure
    // index counts from 0.
    bool Selected (int track, int bar) { return gActiveScore->GetTrkBar (track, bar)->IsStaffSelected (CSelect::kAllParts); }
    // The newest undo entry is the one at count - 1. An empty undo list gives an empty string, so
    // a comparison with an expected name fails instead of reading out of range.
    juce::String LastUndoName()
    {
        const int n = gActiveScore->GetUndoCount();
        return n > 0 ? gActiveScore->GetUndoEntry (n - 1)->GetName() : juce::String();
    }

    CTrackViewContainer* m_view = nullptr;
};

TEST_F (TrackViewPeerTest, ShiftDShowsARowPerTrackAndCrispBarLinesAtTheStartingZoom)
{
    ShowTrackView();
    auto& list = m_view->m_trackList;
    ASSERT_EQ (gActiveScore->GetNumTracks(), 2);
    EXPECT_TRUE (list.m_cells[0].isShowing());
    EXPECT_TRUE (list.m_cells[1].isShowing());
    // The list holds more cells than the score has tracks, and the spare ones must stay hidden.
    EXPECT_FALSE (list.m_cells[2].isVisible());
    EXPECT_EQ (gActiveScore->GetTrack (list.m_cells[0].m_index)->GetName (false), "Flute");
    EXPECT_EQ (gActiveScore->GetTrack (list.m_cells[1].m_index)->GetName (false), "Cello");
    EXPECT_EQ (list.m_cells[1].getY(), 44);

    EXPECT_EQ (m_view->m_viewPort.GetZoom(), 20);
    CBar* bar = gActiveScore->GetBar (0);
    ASSERT_EQ (bar->GetBarClocks(), 1920) << "the fixture opens in 4/4";
    // 1920 clocks on 192 pixels is a tenth of a pixel per clock at zoom 20. The bar line position
    // checked further down follows from this width.
    EXPECT_FLOAT_EQ (bar->m_linearWidth, 192.0f);

    auto& body = m_view->m_trackData;
    // Two rows of 44 pixels.
    ASSERT_EQ (body.getHeight(), 88);
    const auto shot = Shot ("track-view.png");
    // The shot covers the window, so each body point is moved into window coordinates before its
    // pixel is read.
    const auto at = [&] (int x, int y) {
        const auto p = gMainWindow->getLocalPoint (&body, juce::Point<int> (x, y));
        return shot.getPixelAt (p.x, p.y).getARGB();
    };
    // the first bar line at 2 + 192, one pixel wide, the row separators crossing it
    for (int y = 0; y < body.getHeight(); ++y)
    {
        // Rows 43 and 87 are the last pixel rows of the two 44-pixel tracks, where the separators
        // are drawn over the bar line.
        if (y != 43 && y != 87)
        {
            ASSERT_EQ (at (194, y), 0xff555555u) << "y " << y;
        }
    }
    // The columns on both sides must have another colour. A line placed at a fractional x would be
    // blurred over two columns, and this pair together with the exact colour above catches that.
    EXPECT_NE (at (193, 22), 0xff555555u);
    EXPECT_NE (at (195, 22), 0xff555555u);
}

TEST_F (TrackViewPeerTest, TheFluteRowDraggedBelowTheCelloIsSavedSecondAndOneUndoGivesTheBytesBack)
{
    ShowTrackView();
    auto& list = m_view->m_trackList;
    // The serialized score is taken before the drag, so the undo can be compared byte for byte and
    // not just by the order of the names.
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    const int undoCount = gActiveScore->GetUndoCount();
    // Both points are in the pixels of the first cell, so y 60 lies 16 pixels into the second row,
    // which spans 44 to 87.
    Drag (&list.m_cells[0], { 60, 10 }, { 60, 60 });
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (LastUndoName(), "Reorder Tracks");
    EXPECT_EQ (gActiveScore->GetTrack (0)->GetName (false), "Cello");
    EXPECT_EQ (gActiveScore->GetTrack (1)->GetName (false), "Flute");
    ASSERT_TRUE (gActiveScore->IsModified());
    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    // The save may finish after the key press has returned, so the modified flag is polled for up
    // to 100 rounds of 30 milliseconds, about three seconds, before the file is read.
    for (int i = 0; i < 100 && gActiveScore->IsModified(); ++i)
        Settle();
    ASSERT_FALSE (gActiveScore->IsModified()) << "Ctrl+S saved the score";
    // The order is checked in the saved file itself: after inflating it, the name attribute found
    // at the smaller offset belongs to the track written first.
    const std::string text = Inflate (m_file);
    const auto cello = text.find ("name=\"Cello\""), flute = text.find ("name=\"Flute\"");
    ASSERT_NE (cello, std::string::npos);
    ASSERT_NE (flute, std::string::npos);
    EXPECT_LT (cello, flute);
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (gActiveScore->GetTrack (0)->GetName (false), "Flute");
    // One undo has to bring back everything the reorder touched, since any field left changed
    // would show up in the bytes.
    EXPECT_EQ (SavedBytes (gActiveScore), before);
}

TEST_F (TrackViewPeerTest, TheFirstOfThreeRowsDroppedOnTheThirdMovesToIndex2AndCtrlZRestoresTheOrder)
{
    OpenNamedTracks ("three.kstx", 3);
    ShowTrackView();
    auto& list = m_view->m_trackList;
    // Joins the track names in score order, so one string comparison checks the whole order, for
    // example "T1 T2 T0".
    const auto names = [] {
        juce::StringArray n;
        for (int t = 0; t < gActiveScore->GetNumTracks(); ++t)
            n.add (gActiveScore->GetTrack (t)->GetName (false));
        return n.joinIntoString (" ");
    };
    ASSERT_EQ (names(), "T0 T1 T2");
    ASSERT_EQ (list.m_cells[2].getY(), 88);
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    const int undoCount = gActiveScore->GetUndoCount();
    // from the middle of row 0 to the middle of row 2
    Drag (&list.m_cells[0], { 60, 22 }, { 60, 88 + 22 });
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (LastUndoName(), "Reorder Tracks");
    // The dragged track takes the index of the row it is dropped on and the tracks between move up
    // by one, so T0 goes from 0 to 2, T1 to 0 and T2 to 1.
    EXPECT_EQ (names(), "T1 T2 T0");
    EXPECT_EQ (gActiveScore->GetCursor().m_track, 2) << "the moved track stays current";
    // The outline that follows a dragged row has to be gone once the button is up.
    EXPECT_FALSE (list.m_dragRect.isVisible());
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (names(), "T0 T1 T2");
    EXPECT_EQ (SavedBytes (gActiveScore), before);
}

// Five staves over two pages, the last row dragged to the top: each system numbers its measures
// over its top staff only, the systems and the gaps between their staves stay where they were,
// and every page's systems end above its foot.
TEST_F (TrackViewPeerTest, TheLastOfFiveRowsDraggedToTheTopKeepsTheNumbersAndTheStavesOnTheirPages)
{
    CScore* s = OpenNamedTracks ("quintet.kstx", 5, 40);
    ASSERT_NE (s, nullptr);
    CBarNumber numbers (s->m_defaults.fonts[kFontBarNumber]);
    s->GetBar (0)->SetBarNumberItem (&numbers);
    // The flag is set on the track that is on top before the drag. After the reorder another track
    // is on top, so the numbers are right only if they belong to the top position and do not
    // travel with T0.
    s->GetTrack (0)->m_staffFlags |= CTrack::kDrawBarNumbers;
    ASSERT_GE (s->GetPageCount(), 2);
    // For each system this collects its base y followed by the vertical offset of each of its
    // staves. Comparing the nested vectors before and after the drag covers the place of every
    // system and every staff at once.
    const auto gaps = [s] {
        std::vector<std::vector<int>> all;
        for (int l = 0; l < s->GetLineCount(); ++l)
        {
            all.push_back ({ s->GetLine (l)->m_baseY });
            for (int i = 0; i < s->GetLine (l)->m_numStaves; ++i)
                all.back().push_back (s->GetLine (l)->GetStaff (i)->GetVOffset());
        }
        return all;
    };
    const auto before = gaps();
    ShowTrackView();
    auto& list = m_view->m_trackList;
    // The row pitch is measured from two neighbouring cells, so the drag works for whatever height
    // the rows have in this score.
    const int row = list.m_cells[1].getY() - list.m_cells[0].getY();
    ASSERT_GT (row, 0);
    // The points are in the pixels of the last cell, so going up four rows gives a negative y.
    // With a pitch of 44 the drag runs from 22 to 22 - 176 = -154, the middle of row 0.
    Drag (&list.m_cells[4], { 60, row / 2 }, { 60, row / 2 - 4 * row });
    ASSERT_EQ (LastUndoName(), "Reorder Tracks");
    ASSERT_EQ (s->GetTrack (0)->GetName (false), "T4");
    EXPECT_EQ (gaps(), before);
    const auto* item = static_cast<const CBarNumber*> (s->GetBar (0)->m_pBarNumber);
    ASSERT_NE (item, nullptr);
    // Several systems are needed for the loop below to show that the numbers are right beyond the
    // first one.
    ASSERT_GE (s->GetLineCount(), 4);
    for (int l = 0; l < s->GetLineCount(); ++l)
    {
        CBar* first = s->GetBar (s->GetLine (l)->m_firstBar);
        // Gathers every track whose staff would carry the number at the first measure of the
        // system. Comparing with { 0 } fails both for a missing number and for an additional one
        // on a lower staff.
        std::vector<int> staves;
        for (int t = 0; t < s->GetNumTracks(); ++t)
            if (item->IsNumberStaff (first, t))
                staves.push_back (t);
        EXPECT_EQ (staves, std::vector<int> { 0 }) << "system " << l;
    }
    for (int p = 0; p < s->GetPageCount(); ++p)
    {
        const CPage* page = s->GetPage (p);
        // Lines are numbered through the whole score, so the systems of a page are found from
        // m_topLine on.
        for (int l = 0; l < page->m_numLines; ++l)
            EXPECT_LE (s->GetLine (page->m_topLine + l)->GetBottomExtent(), page->GetContentBottom()) << "page " << p << " system " << l;
    }
}

// The inspector shows the track the cursor is on: T1 current, T0 dragged onto its row, then End
// (the last track) and Home (the first).
TEST_F (TrackViewPeerTest, AfterAReorderTheInspectorShowsTheTrackNowCurrent)
{
    OpenNamedTracks ("three.kstx", 3);
    ShowTrackView();
    auto& list = m_view->m_trackList;
    // Makes track 1 current before the inspector opens, so the page starts on T1.
    gDocManager.SetCurrentPosition (false, 1, -1, -1);
    ASSERT_NE (gInspectorBtn, nullptr);
    Click (gInspectorBtn, gInspectorBtn->getLocalBounds().getCentre());
    // The panel slides into place, and its controls are read only after the slide has ended; the
    // wait gives up after 100 rounds.
    for (int i = 0; i < 100 && gMainView->IsSliding(); ++i)
        Settle();
    ASSERT_TRUE (gInfoPanel->isShowing());
    CTrackInfoPanel& page = gInfoPanel->GetTrackPage();
    ASSERT_EQ (page.m_nameEdit.getText(), "T1");
    const int row = list.m_cells[1].getY() - list.m_cells[0].getY();
    // In pixels of the first cell, row + 16 is 16 pixels into the second row. The order becomes T1
    // T0 T2, which explains the names expected after End and Home.
    Drag (&list.m_cells[0], { 60, 10 }, { 60, row + 16 });
    ASSERT_EQ (LastUndoName(), "Reorder Tracks");
    ASSERT_EQ (gActiveScore->GetTrack (1)->GetName (false), "T0");
    ASSERT_EQ (gActiveScore->GetCursor().m_track, 1);
    // The current index is 1 both before and after the drag, while the track at that index has
    // changed from T1 to T0. A page that refreshed only on a changed index would still show T1
    // here.
    EXPECT_EQ (page.m_nameEdit.getText(), "T0") << "after the reorder";
    Key (juce::KeyPress (juce::KeyPress::endKey));
    ASSERT_EQ (gActiveScore->GetCursor().m_track, 2);
    EXPECT_EQ (page.m_nameEdit.getText(), "T2") << "after End";
    Key (juce::KeyPress (juce::KeyPress::homeKey));
    ASSERT_EQ (gActiveScore->GetCursor().m_track, 0);
    EXPECT_EQ (page.m_nameEdit.getText(), "T1") << "after Home";
}

// A track named with a flat sign shows the sign in its row of the track list: the row differs
// from one whose name holds a code no face draws (the box drawn for a missing glyph).
TEST_F (TrackViewPeerTest, AFlatInATrackNameShowsInTheTrackList)
{
    OpenNamedTracks ("flat.kstx", 2);
    ShowTrackView();
    auto& cell = m_view->m_trackList.m_cells[0];
    // Renames the track directly, repaints its cell and takes a picture of it, so the pictures
    // differ only through the one character placed after the B.
    const auto rowNamed = [&] (juce::juce_wchar c) {
        gActiveScore->GetTrack (0)->SetName (juce::String ("B") + juce::String::charToString (c) + " Clarinet");
        cell.repaint();
        Settle();
        return cell.createComponentSnapshot (cell.getLocalBounds());
    };
    // The three pictures are a flat sign, an unassigned code that stands for the missing glyph,
    // and an ordinary letter that any text face can draw.
    const juce::Image flat = rowNamed (0x266D), missing = rowNamed (0x0378), plain = rowNamed ('b');
    ASSERT_EQ (flat.getBounds(), missing.getBounds());
    const auto differing = [] (const juce::Image& a, const juce::Image& b) { return CountDifferentPixels (a, b, 0); };
    // A control for the check that follows: if the name were not drawn at all, the pictures would
    // be equal and the next line would blame the flat sign wrongly.
    ASSERT_GT (differing (plain, missing), 0) << "the name is drawn in the row";
    EXPECT_GT (differing (flat, missing), 0) << "the flat draws as the missing-glyph box";
}

TEST_F (TrackViewPeerTest, ARowReleasedOnItsOwnPlaceOrAboveTheFirstRowLeavesNoUndoEntry)
{
    ShowTrackView();
    auto& list = m_view->m_trackList;
    const int undoCount = gActiveScore->GetUndoCount();
    // A move of 6 pixels from y 20 to 26 stays inside the 44-pixel row, so the row is released
    // over itself.
    Drag (&list.m_cells[1], { 60, 20 }, { 60, 26 }); // its own place
    Drag (&list.m_cells[0], { 60, 20 }, { 60, -200 }); // above the first row
    EXPECT_EQ (gActiveScore->GetUndoCount(), undoCount);
    EXPECT_EQ (gActiveScore->GetTrack (0)->GetName (false), "Flute");
    EXPECT_FALSE (list.m_dragRect.isVisible());
}

TEST_F (TrackViewPeerTest, AMeasureOfRestsDrawsNoBlockButIsOutlinedWhenSelected)
{
    ShowTrackView();
    auto& body = m_view->m_trackData;
    // the Cello rests in measure 4
    CTrkBar* rests = gActiveScore->GetTrkBar (1, 3);
    // GetNextItem advances the pointer it is given and starts from null. The loop makes sure that
    // the measure really holds no notes and no data, since the picture checks below mean nothing
    // otherwise.
    for (CScoreItem* it = nullptr; rests->GetNextItem (it, 0);)
        ASSERT_FALSE (it->IsAnyNote() || it->IsData());
    const auto shot = [&] {
        body.repaint();
        return body.createComponentSnapshot (body.getLocalBounds());
    };
    // away from the beat lines and the cursor line of the click
    const auto empty = BlockCentre (1, 3) + juce::Point<int> (10, 0), full = BlockCentre (1, 2) + juce::Point<int> (10, 0);
    // One pixel right of the measure's start, on the left edge of the outline. It must not be
    // white before the selection and must be white after it.
    const int left = (int) gActiveScore->GetBar (3)->m_linearX + 1;
    auto before = shot();
    EXPECT_NE (before.getPixelAt (empty.x, empty.y), before.getPixelAt (full.x, full.y)) << "no block over the rests";
    EXPECT_NE (before.getPixelAt (left, empty.y), juce::Colours::white);
    Click (&body, BlockCentre (1, 3), 0, 2);
    ASSERT_TRUE (Selected (1, 3));
    auto after = shot();
    EXPECT_EQ (after.getPixelAt (left, empty.y), juce::Colours::white);
    // The inside of the empty measure keeps its colour, so selecting it adds the outline without
    // filling in a block.
    EXPECT_EQ (after.getPixelAt (empty.x, empty.y), before.getPixelAt (empty.x, empty.y));
}

TEST_F (TrackViewPeerTest, SelectedBlocksDraggedMoveTheMeasuresAndWithControlPasteACopy)
{
    ShowTrackView();
    auto& body = m_view->m_trackData;
    // The double click selects the block first, because a drag starting on an unselected block
    // draws a rubber band instead of moving measures.
    Click (&body, BlockCentre (0, 0), 0, 2);
    ASSERT_TRUE (Selected (0, 0));
    Drag (&body, BlockCentre (0, 0), BlockCentre (0, 1));
    EXPECT_EQ (LastUndoName(), "Move Measures");
    // Takes the move back so that the copy starts from the same music; the block is then selected
    // again instead of relying on what the undo leaves selected.
    CTaskRunner::Undo (*gActiveScore);

    Click (&body, BlockCentre (0, 0), 0, 2);
    ASSERT_TRUE (Selected (0, 0));
    Drag (&body, BlockCentre (0, 0), BlockCentre (0, 1), kControl);
    EXPECT_EQ (LastUndoName(), "Paste");
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Paste");
    // The newest entry has to be a CCruise, since the command number can be read only from that
    // type. The number shows that the dragged copy went through the same command as a paste from
    // the menu.
    const auto* step = dynamic_cast<const CCruise*> (gActiveScore->GetUndoEntry (gActiveScore->GetUndoCount() - 1));
    ASSERT_NE (step, nullptr);
    EXPECT_EQ (step->GetCommand(), 8466) << "the Edit menu's Paste";
}

TEST_F (TrackViewPeerTest, ARubberBandReplacesTheSelectionAndWithShiftAddsToIt)
{
    ShowTrackView();
    auto& body = m_view->m_trackData;
    // bands drawn from the bottom of a block up over it
    const auto band = [&] (int track, int bar, int mods) {
        const auto c = BlockCentre (track, bar);
        // In a 44-pixel row the press is at 22 + 20 = 42, just above the separator, and the
        // release 4 pixels above the centre. Neither block is selected when its band begins, so
        // the press does not start a move.
        Drag (&body, c + juce::Point<int> (0, 20), c + juce::Point<int> (4, -4), mods);
    };
    Click (&body, BlockCentre (0, 0), 0, 2);
    ASSERT_TRUE (Selected (0, 0));
    // Without Shift the band replaces the selection: the Flute's measure drops out when the
    // Cello's comes in.
    band (1, 1, 0);
    EXPECT_FALSE (Selected (0, 0));
    EXPECT_TRUE (Selected (1, 1));
    band (0, 0, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (Selected (0, 0));
    EXPECT_TRUE (Selected (1, 1));
    // The band's rectangle must be emptied on release, or it would stay painted over the blocks.
    EXPECT_TRUE (body.m_dragRect.isEmpty());
}

TEST_F (TrackViewPeerTest, DuringPlaybackTheCursorLineIsNotDrawnAndClicksNeitherSelectNorClear)
{
    ShowTrackView();
    auto& body = m_view->m_trackData;
    Click (&body, BlockCentre (0, 0), 0, 2);
    ASSERT_TRUE (Selected (0, 0));
    // the cursor stands in measure 1 of the Flute: its line over the Cello's empty area below
    const auto cursorX = [&] {
        const auto& c = gActiveScore->GetCursor();
        const CBar* b = gActiveScore->GetBar (c.m_bar);
        // Scales the clock within the measure to its width, after taking off the pickup offset.
        // With no pickup, clock 480 of 1920 in a measure 192 wide lies 48 pixels right of the
        // measure's start.
        return (int) (b->m_linearX + (float) (c.m_clock - b->GetPickupOffset()) * b->m_linearWidth / (float) b->m_actualClocks);
    };
    const auto pixel = [&] (int x) {
        body.repaint();
        // A strip one pixel wide is enough, as the line is vertical. It is read 2 pixels above the
        // bottom, which is in the Cello's row and clear of the separator on the last pixel row.
        const auto img = body.createComponentSnapshot ({ x, 0, 1, body.getHeight() });
        return img.getPixelAt (0, body.getHeight() - 2);
    };
    const int x = cursorX();
    const auto stopped = pixel (x);
    // Only the flag is set and no playback is started, so the cursor stays where it is and both
    // pictures are read at the same x.
    gFlags[kFlagSeqRunning] = 1;
    const auto playing = pixel (x);
    EXPECT_GT (stopped.getRed(), playing.getRed()) << "the red cursor line shows only while stopped";
    // One single and one double click on another block: the first must leave the selection alone
    // and the second must not select the block under it. TearDown clears the flag again.
    Click (&body, BlockCentre (1, 2));
    EXPECT_TRUE (Selected (0, 0));
    Click (&body, BlockCentre (1, 2), 0, 2);
    EXPECT_FALSE (Selected (1, 2));
}

TEST_F (TrackViewPeerTest, TheHeaderCornerSwitchesAllBandsWithControlAndTheMenuSetsEveryRowHeight)
{
    ShowTrackView();
    auto& header = m_view->m_trackListHeader;
    // The corner is given from the header's right edge, so it does not depend on the header's
    // width.
    const juce::Point<int> corner (header.getWidth() - 5, 8);
    Click (&header, corner, kControl);
    EXPECT_TRUE (gShowMarkers && gShowTempos && gShowMeters && gShowKeys && gShowRepeats);
    // The header is 40 pixels high without bands, and each of the five bands adds 22: 40 + 5 * 22
    // = 150. The ruler has to take the same height so that its rows line up with the header's
    // labels.
    EXPECT_EQ (header.getHeight(), 150);
    EXPECT_EQ (m_view->m_ruler.getHeight(), 150);
    // With Shift added, the same press hides all five bands.
    Click (&header, corner, kControl | juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (gShowMarkers || gShowTempos || gShowMeters || gShowKeys || gShowRepeats);
    EXPECT_EQ (header.getHeight(), 40);

    bool ticked60 = false;
    // The fixture hands each modal request to this function instead of showing it. The function
    // walks the menu to note whether item 60 is ticked and then returns 60, as if the user had
    // chosen that item.
    answer = [&] (const TModalRequest& r) {
        if (r.menu != nullptr)
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                if (it.getItem().itemID == 60)
                    ticked60 = it.getItem().isTicked;
        return TModalAnswer { 60, {} };
    };
    Click (&header, corner);
    EXPECT_FALSE (ticked60);
    auto& list = m_view->m_trackList;
    // The chosen height has to reach the list, its cells, the tracks, the score and the body
    // alike, because the rows and the blocks beside them are laid out from these separate values.
    // Two rows of 60 make a body of 120.
    EXPECT_EQ (list.m_rowHeight, 60);
    EXPECT_EQ (list.m_cells[0].getHeight(), 60);
    EXPECT_EQ (list.m_cells[1].getY(), 60);
    EXPECT_EQ (gActiveScore->GetTrack (1)->m_viewHeight, 60);
    EXPECT_EQ (gActiveScore->m_trackHeight, 60);
    EXPECT_EQ (m_view->m_trackData.getHeight(), 120);
    answer = [&] (const TModalRequest& r) {
        if (r.menu != nullptr)
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                if (it.getItem().itemID == 60)
                    ticked60 = it.getItem().isTicked;
        // A default answer stands for a menu closed without a choice. The tick is still read on
        // the way, and it must now be on 60.
        return TModalAnswer {};
    };
    Click (&header, corner);
    EXPECT_TRUE (ticked60);
    EXPECT_EQ (list.m_rowHeight, 60) << "dismissing the menu changes nothing";
}

TEST_F (TrackViewPeerTest, ThePlusOfTheMarkersBandAddsAHitPointOnlyWhileTheBandIsShown)
{
    ShowTrackView();
    auto& header = m_view->m_trackListHeader;
    // The markers band is the first one below the 40-pixel header and runs from y 40 to 62, so y
    // 52 is inside it. With the bands hidden the same point lies below the header.
    const juce::Point<int> plus (header.getWidth() - 9, 52);
    // The count is taken before the first press, so the two checks show no change while the band
    // is hidden and exactly one new hit point while it is shown.
    const int hits = gMainScore->GetNumHitPoints();
    Click (&header, plus);
    EXPECT_EQ (gMainScore->GetNumHitPoints(), hits);
    Click (&header, { header.getWidth() - 5, 8 }, kControl);
    ASSERT_TRUE (gShowMarkers);
    Click (&header, plus);
    EXPECT_EQ (gMainScore->GetNumHitPoints(), hits + 1);
    EXPECT_EQ (LastUndoName(), "Set Hit Point");
}

TEST_F (TrackViewPeerTest, CellsArrangeTheirControlsByTheRowHeight)
{
    ShowTrackView();
    auto& port = m_view->m_viewPort;
    auto& cell = m_view->m_trackList.m_cells[0];
    struct TCase
    {
        int height;
        bool knobAndSlider, buttons;
    };
    // The cases step down through the layouts: 44 pixels show everything, 36 drop the knob and the
    // slider, and 30 drop the output and channel buttons too. Mute and solo stay at each height.
    for (const TCase& c : { TCase { 44, true, true }, TCase { 36, false, true }, TCase { 30, false, false } })
    {
        port.SetTrackHeight (c.height);
        Settle();
        ASSERT_EQ (cell.getHeight(), c.height);
        EXPECT_EQ (cell.m_panKnob.isVisible(), c.knobAndSlider) << c.height;
        EXPECT_EQ (cell.m_volumeSlider.isVisible(), c.knobAndSlider) << c.height;
        // These two buttons are checked by their width, since the narrow layout may take away
        // their space without changing their visible flag.
        EXPECT_EQ (cell.m_outputBtn.getWidth() > 0, c.buttons) << c.height;
        EXPECT_EQ (cell.m_channelBtn.getWidth() > 0, c.buttons) << c.height;
        EXPECT_TRUE (cell.m_muteBtn.isShowing() && cell.m_soloBtn.isShowing()) << c.height;
    }
    EXPECT_FALSE (cell.m_partBtn.isVisible()) << "a track on a built-in player has no parts";

    // at 30 pixels the Cello's row (not current: grey text) still shows number, picture and name
    ASSERT_EQ (gActiveScore->GetCursor().m_track, 0);
    CTrack* cello = gActiveScore->GetTrack (1);
    // Gives the Cello a picture, choosing the first image if it has none, so there is something to
    // find in the picture column.
    cello->m_flags |= CTrack::kShowImage;
    if (cello->m_imageIndex < 0)
        cello->m_imageIndex = 0;
    ASSERT_TRUE (cello->GetImage().isValid());
    auto& row = m_view->m_trackList.m_cells[1];
    ASSERT_EQ (row.getHeight(), 30);
    const juce::Image shot = row.createComponentSnapshot (row.getLocalBounds());
    const juce::Colour grey (0xffb0b0b0);
    // Counts the pixels of an area whose red, green and blue are each within 12 of the text's
    // grey. The tolerance takes in slightly blended pixels at the edges of the letters.
    const auto textPixels = [&] (juce::Rectangle<int> area) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const juce::Colour c = shot.getPixelAt (x, y);
                n += std::abs (c.getRed() - grey.getRed()) < 12 && std::abs (c.getGreen() - grey.getGreen()) < 12
                             && std::abs (c.getBlue() - grey.getBlue()) < 12 ? 1 : 0;
            }
        return n;
    };
    // A control on a corner without text: if the background itself counted as grey, the two counts
    // of text pixels would prove nothing.
    EXPECT_EQ (textPixels ({ 2, 2, 3, 3 }), 0) << "the number column's own colour is not the text's";
    EXPECT_GT (textPixels ({ 0, 0, 25, 30 }), 3) << "the number \"2\"";
    // picture side min(30 - 6, 50), the name from 24 + 34 to 130
    EXPECT_EQ (row.m_imageRect, juce::Rectangle<int> (30, 3, 24, 24));
    // Compares two pixels of the same column: (42, 15) is the centre of the 24-pixel picture at
    // (30, 3), and (42, 1) is above its top edge.
    EXPECT_NE (shot.getPixelAt (42, 15), shot.getPixelAt (42, 1)) << "the picture is drawn";
    // The name's area reaches to x 130, so the mute button must start beyond it, or its pixels
    // could be counted as text.
    ASSERT_LT (130, row.m_muteBtn.getX());
    EXPECT_GT (textPixels ({ 58, 0, 72, 30 }), 10) << "the name \"Cello\"";
}

TEST_F (TrackViewPeerTest, DoubleClicksOnKnobAndSliderSetPan64AndVolume100)
{
    ShowTrackView();
    auto& cell = m_view->m_trackList.m_cells[0];
    CTrack* t = gActiveScore->GetTrack (0);
    // Pan and volume are first moved away from the values the double clicks should set, so a
    // double click without effect cannot pass.
    gDocManager.SetVoicePan (0, -1, 10, false);
    gDocManager.SetVoiceVolume (0, -1, 20, false);
    // The controls take over the new values before they are pressed.
    cell.Refresh();
    ASSERT_EQ (t->GetPan (0), 10);
    Click (&cell.m_panKnob, cell.m_panKnob.getLocalBounds().getCentre(), 0, 2);
    EXPECT_EQ (t->GetPan (0), 64);
    Click (&cell.m_volumeSlider, { 10, 10 }, 0, 2);
    EXPECT_EQ (t->GetVolume (0), 100);
}

TEST_F (TrackViewPeerTest, MuteAndSoloButtonsSetTheTrackAndASoloShowsTheOthersMuted)
{
    ShowTrackView();
    auto& list = m_view->m_trackList;
    Click (&list.m_cells[1].m_soloBtn, { 8, 8 });
    EXPECT_TRUE (gActiveScore->GetTrack (1)->IsSoloed (-1));
    // The solo of the Cello leaves the Flute's own mute state alone and changes only what its
    // button shows. Taking the solo off therefore clears the button without any unmuting.
    EXPECT_FALSE (gActiveScore->GetTrack (0)->IsMuted (-1));
    EXPECT_TRUE (list.m_cells[0].m_muteBtn.getToggleState());
    EXPECT_FALSE (list.m_cells[1].m_muteBtn.getToggleState());
    Click (&list.m_cells[1].m_soloBtn, { 8, 8 });
    EXPECT_FALSE (list.m_cells[0].m_muteBtn.getToggleState());
    Click (&list.m_cells[0].m_muteBtn, { 8, 8 });
    // Here the track itself is muted, in contrast to the shown mute above, where only the button
    // was on.
    EXPECT_TRUE (gActiveScore->GetTrack (0)->IsMuted (-1));
    EXPECT_TRUE (list.m_cells[0].m_muteBtn.getToggleState());
}

TEST_F (TrackViewPeerTest, PressesAndDragsWhileSavingChangeNothing)
{
    ShowTrackView();
    auto& body = m_view->m_trackData;
    auto& list = m_view->m_trackList;
    Click (&body, BlockCentre (0, 0), 0, 2);
    ASSERT_TRUE (Selected (0, 0));
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    const int undoCount = gActiveScore->GetUndoCount();
    // The flag alone stands for a running save. No ASSERT in this test's body lies between setting
    // and clearing it, so it cannot be left on for later tests.
    gFlags[kFlagSaving] = 1;
    // The four gestures are, in order, a move of the selected block, a rubber band, a double click
    // to select and a row reorder; each of them has an effect in the tests above when nothing is
    // being saved.
    Drag (&body, BlockCentre (0, 0), BlockCentre (0, 1));
    Drag (&body, BlockCentre (1, 2), BlockCentre (1, 3));
    Click (&body, BlockCentre (1, 2), 0, 2);
    Drag (&list.m_cells[0], { 60, 10 }, { 60, 60 });
    gFlags[kFlagSaving] = 0;
    EXPECT_EQ (gActiveScore->GetUndoCount(), undoCount);
    EXPECT_TRUE (Selected (0, 0));
    EXPECT_FALSE (Selected (1, 2));
    EXPECT_EQ (gActiveScore->GetTrack (0)->GetName (false), "Flute");
    EXPECT_EQ (SavedBytes (gActiveScore), before);
}

TEST_F (TrackViewPeerTest, WithoutAScoreTheViewPaintsAndTakesPressesDragsAndDropsWithoutEffect)
{
    ShowTrackView();
    // Whatever question closing the score raises is answered with -1, so no dialog can hold up the
    // test.
    answer = [] (const TModalRequest&) { return TModalAnswer { -1, {} }; };
    gDocManager.CloseAll();
    // The flag is cleared by hand so that the events below do not meet a program that still counts
    // as closing.
    gFlags[kFlagClosingAll] = 0;
    ASSERT_EQ (gActiveScore, nullptr);
    Settle();
    // Drops the requests made while closing, so the final check counts only what the gestures
    // below bring up.
    m_requests.clear();
    // the parts take events as the window would deliver them, whether it shows them now or not
    const auto event = [] (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods, int clicks) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, now, p.toFloat(), now, clicks, false);
    };
    // One round of input for a component: a press, a drag and a release as a single and as a
    // double click, then the wheel, then a snapshot to run its paint code. The snapshot is left
    // out for a component without area, which has nothing to draw.
    const auto gesture = [&] (juce::Component& c, juce::ModifierKeys mods) {
        for (int clicks : { 1, 2 })
        {
            c.mouseDown (event (c, { 30, 10 }, mods.withFlags (kLeft), clicks));
            c.mouseDrag (event (c, { 60, 70 }, mods.withFlags (kLeft), clicks));
            c.mouseUp (event (c, { 60, 70 }, mods, clicks));
        }
        c.mouseWheelMove (event (c, { 30, 10 }, mods, 1), { 0.0f, -1.0f, false, false, false });
        if (! c.getLocalBounds().isEmpty())
            c.createComponentSnapshot (c.getLocalBounds());
    };
    auto& list = m_view->m_trackList;
    // Six parts with three sets of modifiers give 18 rounds, which take in the drag, copy and
    // extend variants of the gestures.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &m_view->m_trackData, &list, &list.m_cells[0],
                                                                        &m_view->m_trackListHeader, &m_view->m_ruler, &m_view->m_viewPort })
        for (int mods : { 0, kControl, (int) juce::ModifierKeys::shiftModifier })
            gesture (*c, juce::ModifierKeys (mods));
    // These methods are also reached from other parts of the program and not just from the mouse,
    // so they are called directly with no score open.
    list.UpdateCells (-1);
    list.ScrollToTrack (0);
    list.SetControllerValue (0, 0, 7, 90);
    m_view->m_viewPort.SetTrackHeight (60);
    m_view->m_viewPort.ApplyZoom (40);
    EXPECT_EQ (list.GetTotalHeight(), 0);
    EXPECT_FALSE (list.isInterestedInDragSource ({ "InstrumentDrop", nullptr, {} }));
    // The drop is delivered although the list has just declined it, because itemDropped has to
    // cope with a missing score by itself.
    list.itemDropped ({ "InstrumentDrop", nullptr, { 20, 20 } });
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (gActiveScore, nullptr);
    EXPECT_EQ (gDocManager.GetNumScores(), 0);
    EXPECT_TRUE (m_requests.empty()) << "no message and no menu";
}

// ---- instrument drops through the window's drag and drop

class TrackDropPeerTest : public TrackViewPeerTest
{
protected:
    // A drag of "InstrumentDrop" from the library panel, its output `device` chosen, begun with
    // a press on the list and released at `to` (list pixels).
    void DropInstrumentAt (juce::Point<int> to, int device = 0)
    {
        auto& list = m_view->m_trackList;
        auto* library = dynamic_cast<CLibraryPanel*> (gMainView->GetPanel (CMainView::kLibraryPanel));
        ASSERT_NE (library, nullptr);
        // The panel's choice is written straight into its fields instead of being clicked
        // together, so a test only has to name the output device.
        library->m_deviceId = device;
        library->m_libraryIndex = 0;
        library->m_instrumentNumber = 40;
        // the press on the header's title area, where a press does nothing
        auto& header = m_view->m_trackListHeader;
        // The press point is converted from header to list pixels because all the events of this
        // drag are sent relative to the list.
        const juce::Point<int> from = list.getLocalPoint (&header, juce::Point<int> (100, 30));
        // A test may drop twice in a row. A drag still active from the drop before gets up to 50
        // rounds of 20 milliseconds to finish before the next one begins.
        for (int i = 0; i < 50 && gMainWindow->isDragAndDropActive(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        m_mouse.Pause();
        // First a move without a button, then the press, then a move of one pixel with the button
        // down. JUCE expects startDragging to be called during a mouse press or drag, so the
        // button has to be held before the next call.
        Send (&list, from, {});
        Send (&list, from, kLeft);
        Send (&list, from + juce::Point<int> (0, 1), kLeft);
        gMainWindow->startDragging ("InstrumentDrop", &header);
        ASSERT_TRUE (gMainWindow->isDragAndDropActive());
        const int steps = 8;
        // Eight equal steps, each counted from the start so that rounding does not add up; at i =
        // 8 the point is exactly the target. The list sees the drag pass over it, as with a real
        // mouse.
        for (int i = 1; i <= steps; ++i)
            Send (&list, from + (to - from) * i / steps, kLeft);
        // The event without a button is the release that performs the drop, and the message loop
        // then gets time to deliver it.
        Send (&list, to, {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
};

TEST_F (TrackDropPeerTest, OnARowsMiddleThirdTheInstrumentChanges)
{
    ShowTrackView();
    const int undoCount = gActiveScore->GetUndoCount();
    // Row 1 spans y 44 to 88, so its middle third is roughly 59 to 73, and 44 + 22 = 66 is at its
    // centre.
    DropInstrumentAt ({ 120, 44 + 22 });
    EXPECT_EQ (gActiveScore->GetNumTracks(), 2);
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (LastUndoName(), "Change Track's Instrument");
    // The highlight of the row under the drag must go out after the drop.
    EXPECT_FALSE (m_view->m_trackList.m_cells[1].m_bDropTarget);
}

TEST_F (TrackDropPeerTest, BetweenRowsATrackIsInsertedThereAndBelowTheLastOneAppended)
{
    ShowTrackView();
    // y 44 is the border between the two rows, so the new track takes index 1 and the Cello moves
    // on to 2.
    DropInstrumentAt ({ 120, 44 });
    ASSERT_EQ (gActiveScore->GetNumTracks(), 3);
    EXPECT_EQ (LastUndoName(), "Insert Track");
    EXPECT_EQ (gActiveScore->GetTrack (0)->GetName (false), "Flute");
    EXPECT_EQ (gActiveScore->GetTrack (2)->GetName (false), "Cello");
    // Three rows end at 3 * 44 = 132, so y 162 is in the empty space below them and the track is
    // appended at index 3.
    DropInstrumentAt ({ 120, 3 * 44 + 30 });
    ASSERT_EQ (gActiveScore->GetNumTracks(), 4);
    EXPECT_EQ (gActiveScore->GetTrack (2)->GetName (false), "Cello");
    EXPECT_TRUE (m_view->m_trackList.m_cells[3].isVisible());
}

TEST_F (TrackDropPeerTest, OnARowOfTheSameMidiDeviceTheChannelStaysAndAPluginTakesChannel0)
{
    // channels and plug-ins live on the tracks' buses in the audio engine
    CAudioEngine engine;
    // Puts the old engine pointer back on every way out, a failed ASSERT included. It is declared
    // after the engine and so destroyed before it, which means the global does not point to a
    // destroyed engine.
    struct TEngineBack
    {
        CAudioEngine* saved = gAudioEngine;
        ~TEngineBack() { gAudioEngine = saved; }
    } back;
    gAudioEngine = &engine;
    // Registers an internal instrument plug-in with the engine, so that the second drop has one to
    // create an instance of.
    juce::PluginDescription gm;
    gm.name = gm.descriptiveName = "GM Player";
    gm.pluginFormatName = "Internal";
    gm.isInstrument = true;
    engine.GetKnownPlugins().addType (gm);
    CScore* s = gActiveScore;
    s->InitAudioEngine (false);
    ShowTrackView();
    // The two tracks get different channels, 3 and 5, both other than 0, so that keeping a channel
    // and being set to 0 can be told apart.
    gDocManager.SetTrackChannel (0, 0, 3);
    gDocManager.SetTrackChannel (1, 0, 5);
    const int device = s->GetTrack (1)->m_voices[0].deviceId;
    ASSERT_GE (device, 0);
    ASSERT_LT (device, 2000);
    ASSERT_EQ (s->GetTrack (1)->GetChannel (0), 5);
    bool used[16];
    // If the search for a free channel also came up with 5, the check after the drop could not
    // tell a kept channel from a newly assigned one.
    ASSERT_NE (s->FindFreeChannel (device, used), 5) << "a new track on the device would take another channel";

    const int undoCount = s->GetUndoCount();
    DropInstrumentAt ({ 120, 44 + 22 }, device);
    ASSERT_EQ (s->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (LastUndoName(), "Change Track's Instrument");
    EXPECT_EQ (s->GetTrack (1)->m_voices[0].deviceId, device);
    EXPECT_EQ (s->GetTrack (1)->GetChannel (0), 5);
    // Channels are stored from 0 and shown from 1, so the stored 5 reads "6".
    EXPECT_EQ (m_view->m_trackList.m_cells[1].m_channelBtn.getButtonText(), "6");

    DropInstrumentAt ({ 120, 22 }, 2000);
    ASSERT_EQ (s->GetUndoCount(), undoCount + 2);
    EXPECT_EQ (LastUndoName(), "Change Track's Instrument");
    EXPECT_NE (s->GetTrack (0)->GetInstrumentId(), -1) << "the track plays a plug-in made for it";
    // This track was on channel 3 before the drop, so 0 shows that the plug-in reset it, while the
    // Cello in the next check is untouched.
    EXPECT_EQ (s->GetTrack (0)->GetChannel (0), 0);
    EXPECT_EQ (s->GetTrack (1)->GetChannel (0), 5);
    // the score leaves the engine before the engine goes
    answer = [] (const TModalRequest&) { return TModalAnswer { -1, {} }; };
    gDocManager.CloseAll();
    gFlags[kFlagClosingAll] = 0;
}

TEST_F (TrackDropPeerTest, AScoreOf128TracksShowsEveryRowAndRefusesAnotherWithAMessage)
{
    OpenNamedTracks ("full.kstx", 128, 2);
    ShowTrackView();
    auto& list = m_view->m_trackList;
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE (list.m_cells[(size_t) i].isVisible()) << i;
    m_requests.clear();
    // The list is scrolled back to the top so that y 44 is again the border of the first two rows,
    // a place where a drop would otherwise insert a track.
    m_view->m_trackList.ScrollToTrack (0);
    DropInstrumentAt ({ 120, 44 });
    EXPECT_EQ (gActiveScore->GetNumTracks(), 128);
    // Exactly one request: the refusal is told once and not repeated for the moves of the drag.
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].kind, TModalRequest::kMessageBox);
    EXPECT_TRUE (m_requests[0].message.contains ("128"));
}

TEST_F (TrackDropPeerTest, ALinkedPartScoreTakesNoInstrumentDrops)
{
    ShowTrackView();
    CScore* main = gActiveScore;
    main->MakeDefaultParts();
    main->ShowPart (LayoutContextOf (main, gArtist, {}), 0, false);
    // A score that has a main score is a part score, so this makes sure the part has become the
    // active one before the drop.
    ASSERT_NE (gActiveScore->GetMainScore(), nullptr);
    const int tracks = main->GetNumTracks();
    DropInstrumentAt ({ 120, 44 });
    EXPECT_EQ (main->GetNumTracks(), tracks);
    juce::DragAndDropTarget::SourceDetails details ("InstrumentDrop", nullptr, {});
    // The list is also asked directly, since an unchanged track count alone would not show that it
    // declines the drag from the start.
    EXPECT_FALSE (m_view->m_trackList.isInterestedInDragSource (details));
}
} // namespace

namespace
{
// The track view's ruler with its five label rows shown (150 pixels high), painted by its own
// paint into a clear image: rows below the bar row have no background of their own.
class RulerPeerTest : public TrackViewPeerTest
{
protected:
    // The bands are switched on by the press a user would make, which resizes the ruler as well.
    // The base TearDown hides them again.
    void SetUp() override
    {
        TrackViewPeerTest::SetUp();
        ShowTrackView();
        Click (&m_view->m_trackListHeader, { m_view->m_trackListHeader.getWidth() - 5, 8 }, kControl);
        ASSERT_EQ (m_view->m_ruler.getHeight(), 150);
    }
    void TearDown() override
    {
        gFlags[kFlagLoop] = 0;
        TrackViewPeerTest::TearDown();
    }
    // The image starts out fully transparent, so a pixel the ruler does not paint keeps alpha 0.
    // The replay test relies on this to find labels that were left out.
    juce::Image PaintRuler()
    {
        auto& ruler = m_view->m_ruler;
        juce::Image img (juce::Image::ARGB, ruler.getWidth(), ruler.getHeight(), true);
        juce::Graphics g (img);
        ruler.paint (g);
        return img;
    }
    // A ruler x of `clock` in measure `bar`, as the ruler places labels.
    int RulerX (int bar, int clock) { return (int) LinearClockToX (*gActiveScore->GetBar (bar), clock) + m_view->m_ruler.GetOffsetX(); }
    // The value is in hundredths, so 12050 stands for 120.50. The mark goes straight into the
    // measure without a command.
    static void AddTempo (int bar, int clock, int value)
    {
        CTempo t (value, 3, false);
        t.SetClock (clock, false);
        gActiveScore->GetBar (bar)->AddItem (&t);
    }

    const juce::Colour m_steelBlue { 0xff4682b4 };
    // the tempo row is the second: from y 62 to 84
    static constexpr int kTempoTop = 62, kTempoBottom = 84;
};

// The tempo row writes a mark's stored hundredths as whole beats or with two decimals, at the
// mark's x, over a 5-pixel dot: exactly what the ruler without the marks plus that text shows.
TEST_F (RulerPeerTest, TheTempoRowReads120And120Point50AtTheirMarks)
{
    CScore& s = *gActiveScore;
    ASSERT_GE (s.GetNumBars(), 3);
    // Painted before the marks are added, so whatever else the ruler shows is already in the
    // expected picture.
    const juce::Image plain = PaintRuler();
    struct TMark { int bar, value; const char* text; };
    const TMark marks[] = { { 1, 12050, "120.50" }, { 2, 12000, "120" } };
    // 600 is no beat: only a short tick below the loop band, outside the rows
    for (const auto& m : marks)
        AddTempo (m.bar, 600, m.value);
    const juce::Image shown = PaintRuler();

    juce::Image want = plain.createCopy();
    {
        juce::Graphics g (want);
        g.setFont (juce::Font (12.0f));
        g.setColour (LinearBrighter (m_steelBlue, 0.4f));
        for (const auto& m : marks)
        {
            const int x = RulerX (m.bar, 600);
            // The baseline is 7 pixels above the row's bottom, at y 77. The dot below covers x - 2
            // to x + 2 and y 63 to 67, so the mark's x is its middle column.
            g.drawSingleLineText (m.text, x, kTempoBottom - 7);
            g.fillRect (x - 2, kTempoTop + 1, 5, 5);
        }
    }
    int inked = 0, wrong = 0;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            // Two counts over the whole ruler: one for the pixels the marks changed, one for the
            // pixels that differ from the expected picture. Comparing everything also finds ink in
            // places where none belongs.
            inked += shown.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;
            wrong += shown.getPixelAt (x, y) != want.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_GT (inked, 2 * 25) << "two dots and their texts";
    EXPECT_EQ (wrong, 0);
}

// A marker label kept for a measure's end (a right double bar with nothing before it) is
// right-aligned 3 pixels before the measure's end.
TEST_F (RulerPeerTest, AMarkerAtTheMeasureEndSitsThreePixelsBeforeIt)
{
    CScore& s = *gActiveScore;
    int bar = -1;
    // Looks for the first measure from index 1 on that has no labels yet, so the label checked
    // below can come only from the double bar set next.
    for (int i = 1; i < s.GetNumBars() && bar < 0; ++i)
    {
        std::vector<TBarLabel> labels;
        GetBarLabels (labels, i);
        bar = labels.empty() ? i : -1;
    }
    ASSERT_GE (bar, 1) << "a measure without labels";
    s.GetBar (bar)->SetRightType (4);
    std::vector<TBarLabel> labels;
    GetBarLabels (labels, bar);
    ASSERT_EQ (labels.size(), 1u);
    ASSERT_EQ (labels[0].kind, 0);
    // This clock stands for the end of the measure and is not a position within it, which is why
    // the label is aligned to the right.
    ASSERT_EQ (labels[0].clock, 0x7fff);

    const juce::Image img = PaintRuler();
    const CBar* b = s.GetBar (bar);
    const int left = (int) b->m_linearX + m_view->m_ruler.GetOffsetX(), end = (int) (b->m_linearX + b->m_linearWidth) + m_view->m_ruler.GetOffsetX();
    ASSERT_LT (end, img.getWidth());
    int first = -1, last = -1;
    for (int x = left; x <= end; ++x)
        if (img.getPixelAt (x, 51) == m_steelBlue) // the middle of the markers row's boxes
        {
            first = first < 0 ? x : first;
            last = x;
        }
    // Also fails when no box was found, because first is then still -1.
    ASSERT_GT (first, left) << "a box in the measure's markers row, off its start";
    // The box's right edge is exclusive: with the measure's end at x 400 the edge is at 397, and
    // the last coloured pixel is 396.
    EXPECT_EQ (last, end - 4) << "the box ends 3 pixels before the measure's end";
}

// With looping on and the range inside one measure (replay), the arrow stands at that measure
// and no label of it or of a later measure is drawn; earlier measures keep theirs.
TEST_F (RulerPeerTest, TheReplayArrowHidesTheRowsFromItsMeasureOn)
{
    CScore& s = *gActiveScore;
    ASSERT_GE (s.GetNumBars(), 4);
    for (int bar : { 1, 2, 3 })
        AddTempo (bar, 600, 12000);
    const juce::Colour dot = LinearBrighter (m_steelBlue, 0.4f);
    // Reads the middle of the 5-pixel dot: the mark's own column, at y 62 + 3 = 65.
    const auto dotAt = [&] (const juce::Image& img, int bar) { return img.getPixelAt (RulerX (bar, 600), kTempoTop + 3); };
    const juce::Image plain = PaintRuler();
    // All three dots have to be there without looping, or their absence later would prove nothing.
    for (int bar : { 1, 2, 3 })
        ASSERT_EQ (dotAt (plain, bar), dot) << bar;

    gFlags[kFlagLoop] = 1;
    TTimeRange replay;
    // Start and end in the same measure make this a replay range instead of a loop over several
    // measures.
    replay.startBar = replay.endBar = 2;
    CTransport::SetLoopRange (&replay);
    const juce::Image img = PaintRuler();
    EXPECT_EQ (dotAt (img, 1), dot);
    // Alpha 0 means that nothing was painted at this place, not merely that it has another colour.
    EXPECT_EQ (dotAt (img, 2).getAlpha(), 0);
    EXPECT_EQ (dotAt (img, 3).getAlpha(), 0);
    // the arrow's shaft in the loop band at the measure's start, red to orange over the grey band
    const juce::Colour shaft = img.getPixelAt (RulerX (2, 0) + 1, 30);
    EXPECT_NE (shaft, plain.getPixelAt (RulerX (2, 0) + 1, 30));
    EXPECT_GT (shaft.getRed(), 200);
    EXPECT_LT (shaft.getBlue(), 80);
}

// A marker pressed and released within 2 pixels stays; 3 pixels retime the music as one
// "Drag Marker".
TEST_F (RulerPeerTest, AMarkerDragged2PixelsStaysAnd3PixelsLeaveDragMarker)
{
    CScore& s = *gActiveScore;
    ASSERT_GE (s.GetNumBars(), 3);
    CHitPoint hp;
    hp.SetText ("Hit");
    // The hit point is placed by its time in the video, so the video's start is subtracted from
    // the time of measure index 2. The marker then stands exactly at that measure's start.
    hp.m_videoPosition = s.GetTimeAt (2, 0) - s.m_videoAtTime;
    s.AddHitPoint (hp);
    PaintRuler(); // places the marker's box
    auto& ruler = m_view->m_ruler;
    // Four pixels right of the marker and halfway down the markers row, so the press lands inside
    // its box.
    const juce::Point<int> box (RulerX (2, 0) + 4, 51);
    const int undoCount = s.GetUndoCount();
    const double marker = s.GetTimeAt (2, 0);

    Drag (&ruler, box, box + juce::Point<int> (2, 0));
    EXPECT_EQ (s.GetUndoCount(), undoCount);
    // An exact comparison is meant here: a drag this short must leave the tempo untouched, not
    // retime it by a tiny amount.
    EXPECT_EQ (s.GetTimeAt (2, 0), marker);

    PaintRuler();
    Drag (&ruler, box, box + juce::Point<int> (3, 0));
    ASSERT_EQ (s.GetUndoCount(), undoCount + 1);
    EXPECT_EQ (LastUndoName(), "Drag Marker");
    // The marker keeps its moment in time but now stands 3 pixels further into the music. More
    // music has to fit before that moment, so the start of measure index 2 comes earlier.
    EXPECT_LT (s.GetTimeAt (2, 0), marker) << "the music before the marker runs faster";
}
} // namespace
