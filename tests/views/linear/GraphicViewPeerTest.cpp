// The graphic view as a user reaches it: the main window on the X display with the
// engraved-pages fixture, Shift+D, the info bar's tabs, the piano roll pressed and dragged and a
// velocity bar of the data lane dragged through the window's peer.
#include "../MainWindowPeerFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "items/CExpression.h"
#include "support/TextExpression.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "views/linear/CStaffLane.h"
#include <algorithm>
#include "platform/CModalSeam.h"
#include "score/CData.h"
#include "app/CommandIds.h"
#include "dialogs/TFindCriteria.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMainView.h"
#include "views/CScoreViewPort.h"
#include "views/CScoreView.h"
#include "views/CPagePane.h"
#include "views/CSplitter.h"
#include "views/linear/CTrackDataHeader.h"
#include "views/linear/LinearBars.h"

namespace
{
class GraphicViewPeerTest : public MainWindowPeerTest
{
protected:
    void SetUp() override
    {
        MainWindowPeerTest::SetUp();
        m_view = gMainView->GetGraphicView();
        ASSERT_NE (m_view, nullptr);
    }
    void Click (juce::Component* c, juce::Point<int> p)
    {
        m_mouse.Click (*c, p, {}, 1, PeerMouse::Approach::onto);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    void ShowDataView()
    {
        Key (juce::KeyPress ('D', juce::ModifierKeys::shiftModifier, 'D'));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        ASSERT_TRUE (m_view->isShowing());
    }
    // The first note of measure 1 on the cursor's track.
    CRawNote* FirstNote()
    {
        CTrkBar* tb = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, 0);
        CScoreItem* it = nullptr;
        return tb->GetNextAnyNote (it) ? static_cast<CRawNote*> (it) : nullptr;
    }

    // The piano roll shown with the first note's row in view, as the wheel over the roll would
    // bring it; answers the lane point `into` pixels into the note's head.
    juce::Point<int> ShowNoteInRoll (CRawNote* note, int into)
    {
        Click (&m_view->m_info, { 40, 10 }); // "Piano Roll"
        EXPECT_TRUE (m_view->m_info.m_bPianoRoll);
        const int pitch = note->GetHead (0)->pitch;
        m_view->m_graphicData.ScrollPianoTo ((127 - pitch) * 14 - 40);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        LinearBarAtX (0.0f);
        CBar* bar = gActiveScore->GetBar (0);
        return { (int) LinearClockToX (*bar, note->GetHeadClock (0)) + into, (127 - pitch) * 14 + 7 };
    }

    CGraphicViewContainer* m_view = nullptr;
};

TEST_F (GraphicViewPeerTest, ShiftDShowsTheInfoBarRulerAndGreyLanes)
{
    ShowDataView();
    EXPECT_EQ (m_view->m_info.getWidth(), 280);
    EXPECT_EQ (m_view->m_ruler.getHeight(), 40);
    EXPECT_EQ (m_view->m_viewPort.getY(), 40);
    // the note strip: 17 cells of 27 pixels in 4 columns inside the "Notes" section
    EXPECT_EQ (m_view->m_info.m_noteBox.getWidth(), 4 * 27);
    EXPECT_EQ (m_view->m_info.m_noteBox.getHeight(), 5 * 27);
    EXPECT_TRUE (m_view->m_info.m_notesSection.getLocalBounds().contains (m_view->m_info.m_noteBox.getBounds()));
    const auto shot = gMainWindow->createComponentSnapshot (gMainWindow->getLocalBounds());
    juce::PNGImageFormat png;
    juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("graphic-view.png"));
    out.setPosition (0);
    out.truncate();
    png.writeImageToStream (shot, out);
    out.flush();
    // a point of the data lane, away from the grid lines
    auto& lane = m_view->m_graphicData.m_dataLane;
    const auto at = gMainWindow->getLocalPoint (&lane, juce::Point<int> (7, lane.getHeight() / 2));
    EXPECT_EQ (shot.getPixelAt (at.x, at.y).getARGB(), 0xffd3d3d3u);
}

TEST_F (GraphicViewPeerTest, DoubleClickingTheSplitterTwiceRestoresItsShare)
{
    ShowDataView();
    CSplitter* splitter = gMainView->GetSplitter();
    ASSERT_TRUE (splitter->isShowing());
    const int before = m_view->getHeight();
    ASSERT_GT (before, 1);
    const auto centre = splitter->getLocalBounds().getCentre();
    auto doubleClick = [&]
    {
        m_mouse.Click (*splitter, centre, {}, 2, PeerMouse::Approach::onto);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    };
    doubleClick();
    EXPECT_LE (m_view->getHeight(), 1) << "the lower pane collapses";
    doubleClick();
    EXPECT_NEAR (m_view->getHeight(), before, 1);
}

// A track of high notes: the piano roll, shown for the first time, opens on their rows.
TEST_F (GraphicViewPeerTest, ThePianoRollOpensWhereTheTracksNotesAre)
{
    const int track = gActiveScore->GetCursor().m_track;
    int notes = 0;
    for (int b = 0; b < gActiveScore->GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (track, b)->GetNextAnyNote (it);)
        {
            auto* n = static_cast<CRawNote*> (it);
            for (int h = 0; h < n->m_numParts; ++h)
                n->GetHead (h)->pitch = (uint8_t) std::min (127, n->GetHead (h)->pitch + 26);
            ++notes;
        }
    ASSERT_GT (notes, 0);
    ShowDataView();
    Click (&m_view->m_info, { 40, 10 }); // "Piano Roll"
    ASSERT_TRUE (m_view->m_info.m_bPianoRoll);
    auto& data = m_view->m_graphicData;
    CRawNote* note = FirstNote();
    ASSERT_NE (note, nullptr);
    const int row = (127 - note->GetHead (0)->pitch) * m_view->m_info.m_keyHeight;
    const int top = data.m_pianoViewport.getViewPositionY();
    EXPECT_GE (row, top) << "the roll shows the rows under the notes";
    EXPECT_LE (row + m_view->m_info.m_keyHeight, top + data.m_pianoViewport.getViewHeight());
}

TEST_F (GraphicViewPeerTest, DraggingANoteBodyUpARowRaisesItASemitoneAsOneUndoStep)
{
    ShowDataView();
    Click (&m_view->m_info, { 40, 10 }); // "Piano Roll"
    ASSERT_TRUE (m_view->m_info.m_bPianoRoll);
    // what the user sees once the roll is shown (kept for a look)
    {
        const auto shot = gMainWindow->createComponentSnapshot (gMainWindow->getLocalBounds());
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("graphic-view-piano.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    auto& data = m_view->m_graphicData;
    auto& lane = data.m_pianoLane;
    ASSERT_TRUE (lane.isShowing());
    CRawNote* note = FirstNote();
    ASSERT_NE (note, nullptr);
    const int pitch = note->GetHead (0)->pitch;
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    const int undoCount = gActiveScore->GetUndoCount();

    // the note's row in view, as the wheel over the roll would bring it
    data.ScrollPianoTo ((127 - pitch) * 14 - 40);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    LinearBarAtX (0.0f);
    CBar* bar = gActiveScore->GetBar (0);
    const int x0 = (int) LinearClockToX (*bar, note->GetHeadClock (0));
    const int w = (int) ((float) note->GetHead (0)->clocks * bar->m_linearWidth / bar->m_actualClocks);
    ASSERT_GE (w, 6);
    juce::Point<int> p (x0 + w / 2, (127 - pitch) * 14 + 7);
    ASSERT_TRUE (lane.getLocalBounds().contains (p));
    const auto visible = gMainWindow->getLocalArea (&data.m_pianoViewport, data.m_pianoViewport.getLocalBounds());
    ASSERT_TRUE (visible.contains (gMainWindow->getLocalPoint (&lane, p))) << "the note lies in the roll's view";

    m_mouse.Pause();
    Send (&lane, p, {});
    Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
    for (int i = 0; i < 14; ++i)
    {
        p.y -= 1;
        Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
    }
    Send (&lane, p, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    note = FirstNote();
    ASSERT_NE (note, nullptr);
    EXPECT_EQ (note->GetHead (0)->pitch, pitch + 1);
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (undoCount)->GetName(), "Drag Note Pitch");
    const juce::File raised = File ("raised.kstx");
    ASSERT_EQ (gActiveScore->SaveDocument (raised.getFullPathName()), 0);
    CTaskRunner::Undo (*gActiveScore);
    EXPECT_EQ (SavedBytes (gActiveScore), before);

    // the saved file, opened again, holds the raised note
    ASSERT_TRUE (gDocManager.OpenScore (raised, false));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (gActiveScore->GetFile().getFileName(), "raised.kstx");
    note = FirstNote();
    ASSERT_NE (note, nullptr);
    EXPECT_EQ (note->GetHead (0)->pitch, pitch + 1);
}

// Two notes selected by a click and a Shift+click; the C4 of them dragged to the E4 row moves
// both 4 semitones as one "Drag Note Pitch".
TEST_F (GraphicViewPeerTest, C4DraggedToTheE4RowMovesTheSelectionFourSemitones)
{
    ShowDataView();
    CRawNote* c4 = FirstNote();
    ASSERT_NE (c4, nullptr);
    CTrkBar* tb = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, 0);
    CScoreItem* it = c4;
    ASSERT_TRUE (tb->GetNextAnyNote (it));
    auto* d4 = static_cast<CRawNote*> (it);
    ASSERT_EQ (c4->GetNumParts(), 1);
    ASSERT_EQ (d4->GetNumParts(), 1);
    c4->GetHead (0)->pitch = 60;
    d4->GetHead (0)->pitch = 62;
    auto& data = m_view->m_graphicData;
    auto& lane = data.m_pianoLane;
    CBar* bar = gActiveScore->GetBar (0);
    const auto bodyOf = [&] (CRawNote* n) {
        const int x0 = (int) LinearClockToX (*bar, n->GetHeadClock (0));
        const int w = (int) ((float) n->GetHead (0)->clocks * bar->m_linearWidth / bar->m_actualClocks);
        EXPECT_GE (w, 6);
        return juce::Point<int> (x0 + w / 2, (127 - n->GetHead (0)->pitch) * 14 + 7);
    };
    ShowNoteInRoll (c4, 0);
    data.ScrollPianoTo ((127 - 66) * 14);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto visible = gMainWindow->getLocalArea (&data.m_pianoViewport, data.m_pianoViewport.getLocalBounds());
    auto p = bodyOf (c4);
    for (const auto& q : { p, bodyOf (d4), p - juce::Point<int> (0, 4 * 14) })
        ASSERT_TRUE (visible.contains (gMainWindow->getLocalPoint (&lane, q))) << q.toString();

    Click (&lane, p);
    m_mouse.Pause();
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    Send (&lane, bodyOf (d4), shift);
    Send (&lane, bodyOf (d4), shift.withFlags (juce::ModifierKeys::leftButtonModifier));
    Send (&lane, bodyOf (d4), shift);
    juce::ModifierKeys::currentModifiers = {};
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (c4->GetHead (0)->IsSelected());
    ASSERT_TRUE (d4->GetHead (0)->IsSelected());
    const int undoCount = gActiveScore->GetUndoCount();

    m_mouse.Pause();
    Send (&lane, p, {});
    Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
    for (int i = 0; i < 4 * 14; ++i)
    {
        p.y -= 1;
        Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
    }
    Send (&lane, p, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    c4 = FirstNote();
    it = c4;
    ASSERT_TRUE (tb->GetNextAnyNote (it));
    EXPECT_EQ (c4->GetHead (0)->pitch, 64);
    EXPECT_EQ (static_cast<CRawNote*> (it)->GetHead (0)->pitch, 66);
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (undoCount)->GetName(), "Drag Note Pitch");
}

// The middle of a note's body (its pitch zone) dragged sideways moves it in time: the undo
// step says so, and undoes the move.
TEST_F (GraphicViewPeerTest, ANoteDraggedSidewaysIsUndoneAsATimeDrag)
{
    ShowDataView();
    CRawNote* note = FirstNote();
    ASSERT_NE (note, nullptr);
    CBar* bar = gActiveScore->GetBar (0);
    const int w = (int) ((float) note->GetHead (0)->clocks * bar->m_linearWidth / bar->m_actualClocks);
    ASSERT_GE (w, 6);
    const int start = note->GetHeadClock (0), pitch = note->GetHead (0)->pitch;
    const auto p = ShowNoteInRoll (note, w / 2);
    auto& lane = m_view->m_graphicData.m_pianoLane;
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    const int undoCount = gActiveScore->GetUndoCount();
    const int beat = (int) (480.0f * bar->m_linearWidth / bar->m_actualClocks);
    ASSERT_GE (beat, 8);

    m_mouse.Drag (lane, p, p + juce::Point<int> (beat, 0), beat, {}, PeerMouse::Approach::onto);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // the moved note is notated again where it landed: it may be the first note no more
    std::vector<std::pair<int, int>> heads;
    for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, 0)->GetNextAnyNote (it);)
        heads.push_back ({ static_cast<CRawNote*> (it)->GetHeadClock (0), static_cast<CRawNote*> (it)->GetHead (0)->pitch });
    EXPECT_EQ (std::count (heads.begin(), heads.end(), std::pair<int, int> { start, pitch }), 0) << "the note did not move";
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (undoCount)->GetName(), "Drag Note Time");
    Key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (SavedBytes (gActiveScore), before);
}

// Dragging a note in the lane brings its measure into the page view when the pages were
// scrolled elsewhere.
TEST_F (GraphicViewPeerTest, ANoteDraggedInTheLaneIsShownInThePageView)
{
    ShowDataView();
    CRawNote* note = FirstNote();
    ASSERT_NE (note, nullptr);
    CBar* bar = gActiveScore->GetBar (0);
    const int w = (int) ((float) note->GetHead (0)->clocks * bar->m_linearWidth / bar->m_actualClocks);
    const auto p = ShowNoteInRoll (note, w / 2);
    auto& lane = m_view->m_graphicData.m_pianoLane;
    const int beat = (int) (480.0f * bar->m_linearWidth / bar->m_actualClocks);

    juce::Viewport& port = *gScoreViewPort;
    const auto staffInView = [&port] {
        CTrkBar* tb = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, 0);
        CPagePane* pane = gScoreView->GetPagePane (gActiveScore->GetPageOfBar (0));
        if (tb == nullptr || pane == nullptr)
            return false;
        const TRect r = tb->GetPartRect (0);
        return port.getViewArea().intersects (juce::Rectangle<int> (r.x, r.y, r.w, r.h) + pane->getPosition());
    };
    port.setViewPosition (port.getViewedComponent()->getWidth(), port.getViewedComponent()->getHeight());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_FALSE (staffInView()) << "the pages are scrolled away from the first measure";

    m_mouse.Drag (lane, p, p + juce::Point<int> (beat, 0), beat, {}, PeerMouse::Approach::onto);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (staffInView());
}

TEST_F (GraphicViewPeerTest, AClickOnANoteWithoutMovingLeavesNoUndoEntry)
{
    ShowDataView();
    CRawNote* note = FirstNote();
    ASSERT_NE (note, nullptr);
    const int pitch = note->GetHead (0)->pitch;
    const auto p = ShowNoteInRoll (note, 2);
    const int undoCount = gActiveScore->GetUndoCount();
    Click (&m_view->m_graphicData.m_pianoLane, p);
    EXPECT_EQ (gActiveScore->GetUndoCount(), undoCount);
    EXPECT_EQ (FirstNote()->GetHead (0)->pitch, pitch);
}

TEST_F (GraphicViewPeerTest, PressesWhilePlayingOrSavingChangeNothing)
{
    ShowDataView();
    CRawNote* note = FirstNote();
    ASSERT_NE (note, nullptr);
    const auto start = ShowNoteInRoll (note, 2);
    auto& lane = m_view->m_graphicData.m_pianoLane;
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    for (int flag : { (int) kFlagSeqRunning, (int) kFlagSaving })
    {
        gFlags[flag] = 1;
        auto p = start;
        Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
        for (int i = 0; i < 14; ++i)
        {
            p.y -= 1;
            Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
        }
        Send (&lane, p, {});
        gFlags[flag] = 0;
    }
    EXPECT_EQ (SavedBytes (gActiveScore), before);
}
} // namespace

namespace
{
TEST_F (GraphicViewPeerTest, APencilPressWithoutQuantizeInsertsANoteSoundingAtTheClickedClock)
{
    ShowDataView();
    Click (&m_view->m_info, { 40, 10 }); // "Piano Roll"
    Click (&m_view->m_info.m_pencilBtn, { 10, 10 });
    ASSERT_EQ (m_view->m_info.m_toolMode, 1);
    ASSERT_FALSE (m_view->m_info.m_bEnableQuantize);
    m_view->m_viewPort.SetZoom (200); // a clock a pixel
    auto& data = m_view->m_graphicData;
    const int pitch = 100; // a row no note of the fixture uses
    data.ScrollPianoTo ((127 - pitch) * 14 - 40);
    m_view->m_viewPort.setViewPosition (0, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    LinearBarAtX (0.0f);
    const juce::Point<int> p ((int) LinearClockToX (*gActiveScore->GetBar (0), 517), (127 - pitch) * 14 + 7);
    const int undoCount = gActiveScore->GetUndoCount();
    Click (&data.m_pianoLane, p);

    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (undoCount)->GetName(), "Insert note");
    CTrkBar* tb = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, 0);
    int found = 0;
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
    {
        auto* note = static_cast<CRawNote*> (it);
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (note->GetHead (i)->pitch == pitch)
            {
                ++found;
                EXPECT_EQ (note->GetHeadClock (i), 517);
            }
    }
    EXPECT_EQ (found, 1);
}
} // namespace

namespace
{
// Ctrl+Alt stands for Control: a vertical drag of a note body copies its selected heads first.
TEST_F (GraphicViewPeerTest, AVerticalControlDragLeavesUnselectedCopiesOfTheSelectedHeads)
{
    ShowDataView();
    CRawNote* note = FirstNote();
    ASSERT_NE (note, nullptr);
    const int heads = note->GetNumParts();
    const int pitch = note->GetHead (0)->pitch;
    CBar* bar = gActiveScore->GetBar (0);
    const int w = (int) ((float) note->GetHead (0)->clocks * bar->m_linearWidth / bar->m_actualClocks);
    ASSERT_GE (w, 6);
    auto p = ShowNoteInRoll (note, w / 2);
    auto& lane = m_view->m_graphicData.m_pianoLane;
    const int undoCount = gActiveScore->GetUndoCount();
    const juce::MemoryBlock before = SavedBytes (gActiveScore);

    const juce::ModifierKeys control (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    const auto held = control.withFlags (juce::ModifierKeys::leftButtonModifier);
    m_mouse.Pause();
    Send (&lane, p, control);
    Send (&lane, p, held);
    for (int i = 0; i < 14; ++i)
    {
        p.y -= 1;
        Send (&lane, p, held);
    }
    Send (&lane, p, control);
    juce::ModifierKeys::currentModifiers = {};
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    note = FirstNote();
    ASSERT_NE (note, nullptr);
    ASSERT_EQ (note->GetNumParts(), heads + 1);
    int stayed = 0, moved = 0;
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        const CHead* h = note->GetHead (i);
        stayed += h->pitch == pitch && ! h->IsSelected() ? 1 : 0;
        moved += h->pitch == pitch + 1 && h->IsSelected() ? 1 : 0;
    }
    EXPECT_EQ (stayed, 1) << "the copy stays unselected at the old pitch";
    EXPECT_EQ (moved, 1) << "the selected head moved a semitone";
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    CTaskRunner::Undo (*gActiveScore);
    EXPECT_EQ (SavedBytes (gActiveScore), before);
}

TEST_F (GraphicViewPeerTest, PressesWithoutAScoreChangeNothing)
{
    ShowDataView();
    auto& lane = m_view->m_graphicData.m_pianoLane;
    const auto p = lane.getLocalBounds().getCentre();
    gActiveScore->m_bModified = false;
    ASSERT_TRUE (gDocManager.CloseAll());
    ASSERT_EQ (gActiveScore, nullptr);
    for (juce::Component* c : { static_cast<juce::Component*> (&lane), static_cast<juce::Component*> (&m_view->m_graphicData.m_staffLane) })
    {
        m_mouse.Pause();
        Send (c, p, juce::ModifierKeys::leftButtonModifier);
        Send (c, p + juce::Point<int> (30, -20), juce::ModifierKeys::leftButtonModifier);
        Send (c, p + juce::Point<int> (30, -20), {});
        Send (c, p, juce::ModifierKeys::rightButtonModifier);
        Send (c, p, {});
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (gActiveScore, nullptr);
    EXPECT_EQ (gDocManager.GetNumScores(), 0);
}
} // namespace

namespace
{
TEST_F (GraphicViewPeerTest, TheCurrentTracksMixerStripIsHighlighted)
{
    ASSERT_GE (gActiveScore->GetNumTracks(), 2);
    for (int current : { 1, 0 })
    {
        gDocManager.SetCurrentPosition (false, current, -1, -1);
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ (m_view->GetMixer().GetTrackStrip (t)->m_highlight, t == current) << current << " " << t;
    }
}
} // namespace

namespace
{
TEST (RulerTest, TempoTextsShowWholeOrHundredthBeats)
{
    struct Case { int stored; const char* shown; };
    const Case cases[] = { { 12000, "120" }, { 12050, "120.50" }, { 6005, "60.05" }, { 1000, "10" } };
    for (const auto& c : cases)
        EXPECT_EQ (RulerTempoText (c.stored), c.shown) << c.stored;
}

// A marker's time dropped on an earlier or later position: the tempos between change until that
// time falls on the drop, as one "Drag Marker"; a target out of the tempo range ends at a limit.
TEST_F (GraphicViewPeerTest, DraggingAMarkerRetimesTheMusicUpToTheDrop)
{
    CScore& s = *gActiveScore;
    ASSERT_GE (s.GetNumBars(), 3);
    const double second = s.GetTimeAt (1, 0), third = s.GetTimeAt (2, 0);
    ASSERT_GT (third, second);
    const juce::MemoryBlock before = SavedBytes (&s);
    const int undoCount = s.GetUndoCount();

    CTrackDataHeader::DragMarker (third, 1, 0); // a later time dropped on an earlier measure
    ASSERT_EQ (s.GetUndoCount(), undoCount + 1);
    EXPECT_EQ (s.GetUndoEntry (undoCount)->GetName(), "Drag Marker");
    EXPECT_GE (s.GetTimeAt (1, 0), third);
    EXPECT_NEAR (s.GetTimeAt (1, 0), third, 5.0);
    CTaskRunner::Undo (s);
    EXPECT_EQ (SavedBytes (&s), before);

    CTrackDataHeader::DragMarker (second, 2, 0); // an earlier time on a later measure
    EXPECT_LE (s.GetTimeAt (2, 0), second);
    EXPECT_NEAR (s.GetTimeAt (2, 0), second, 5.0);
    CTaskRunner::Undo (s);

    // ten hours cannot be reached: the tempos stop at their floor
    CTrackDataHeader::DragMarker (36000000.0, 1, 0);
    EXPECT_LT (s.GetTimeAt (1, 0), 36000000.0);
    std::vector<int> tempos;
    for (CScoreItem* it = nullptr; s.GetBar (0)->GetNextItem (it, TEMPO_OBJ);)
        tempos.push_back (static_cast<CTempo*> (it)->GetValue());
    ASSERT_FALSE (tempos.empty());
    for (int v : tempos)
        EXPECT_EQ (v, 1000);
}

// A marker dropped 5 seconds before its place on a 500-measure score lands on the drop: its
// time falls at the drop, no later than one hundredth of a beat a minute on the retimed mark
// moves it, and stays there through a full recalculation. The video starts 1.5 s into the music.
TEST (RulerTest, AFiveSecondMarkerDragOnA500MeasureScoreEndsAtTheDrop)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 500, false));
    struct TActive
    {
        CScore* saved = gActiveScore;
        ~TActive() { gActiveScore = saved; }
    } active;
    gActiveScore = &s;
    s.m_videoAtTime = 1500;
    s.Recalc (ProgramLayoutContext (&s));
    const double marker = s.GetTimeAt (400, 0) - s.m_videoAtTime; // the hit point's time
    const int dropBar = 397, dropClock = 1760;
    ASSERT_DOUBLE_EQ (s.GetTimeAt (400, 0) - s.GetTimeAt (dropBar, dropClock), 5000.0);
    const int undoCount = s.GetUndoCount();

    CTrackDataHeader::DragMarker (marker, dropBar, dropClock);
    ASSERT_EQ (s.GetUndoCount(), undoCount + 1);
    EXPECT_EQ (s.GetUndoEntry (undoCount)->GetName(), "Drag Marker");
    std::vector<int> tempos;
    for (CScoreItem* it = nullptr; s.GetBar (0)->GetNextItem (it, TEMPO_OBJ);)
        tempos.push_back (static_cast<CTempo*> (it)->GetValue());
    ASSERT_EQ (tempos.size(), 1u) << "one mark carries the change";
    const double drop = s.GetTimeAt (dropBar, dropClock), target = marker + s.m_videoAtTime;
    const double step = drop / tempos[0]; // what one hundredth more or less moves the drop
    EXPECT_GE (drop, target);
    EXPECT_LE (drop - target, step + 1.0) << "step " << step;
    TScoreCursor at = s.GetCursor();
    s.TimeToPosition (&at, marker);
    EXPECT_EQ (at.m_bar, dropBar);
    const double clockMs = s.GetTimeAt (dropBar, 1) - s.GetTimeAt (dropBar, 0);
    EXPECT_LE (std::abs ((int) at.m_clock - dropClock), step / clockMs + 1.0);
    s.Recalc (ProgramLayoutContext (&s));
    EXPECT_DOUBLE_EQ (s.GetTimeAt (dropBar, dropClock), drop);
}
} // namespace

namespace
{
class DataLanePeerTest : public MainWindowPeerTest
{
protected:
    void SetUp() override
    {
        MainWindowPeerTest::SetUp();
        m_view = gMainView->GetGraphicView();
        ASSERT_NE (m_view, nullptr);
        Key (juce::KeyPress ('D', juce::ModifierKeys::shiftModifier, 'D'));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        ASSERT_TRUE (m_view->isShowing());
        ASSERT_EQ (m_view->m_info.m_dataType, 0) << "the lane starts on velocities";
    }
    static CRawNote* FirstNote (CScore& score)
    {
        CTrkBar* tb = score.GetTrkBar (score.GetCursor().m_track, 0);
        CScoreItem* it = nullptr;
        return tb->GetNextAnyNote (it) ? static_cast<CRawNote*> (it) : nullptr;
    }
    // The foot of the first note's velocity bar, in the lane.
    juce::Point<int> BarFoot (CRawNote* note)
    {
        LinearBarAtX (0.0f);
        const int x = (int) LinearClockToX (*gActiveScore->GetBar (0), note->GetHeadClock (0)) + 1;
        return { x, (int) Lane().GetBottomY() - 1 };
    }
    void Drag (juce::Point<int> from, int toY, juce::ModifierKeys mods = {})
    {
        m_mouse.Pause();
        auto p = from;
        const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        Send (&Lane(), p, mods);
        Send (&Lane(), p, held);
        while (p.y > toY)
        {
            p.y = std::max (toY, p.y - 7);
            Send (&Lane(), p, held);
        }
        Send (&Lane(), p, mods);
        juce::ModifierKeys::currentModifiers = {};
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    CDataLane& Lane() { return m_view->m_graphicData.m_dataLane; }

    CGraphicViewContainer* m_view = nullptr;
};

TEST_F (DataLanePeerTest, TheFirstNotesBarDraggedToTheTopSavesVelocity127)
{
    auto& lane = Lane();
    ASSERT_TRUE (lane.isShowing());
    ASSERT_GT (lane.GetBottomY(), 20.0f);
    CRawNote* note = FirstNote (*gActiveScore);
    ASSERT_NE (note, nullptr);
    ASSERT_LT (note->GetHead (0)->onVelocity, 127);
    const auto foot = BarFoot (note);
    const auto visible = gMainWindow->getLocalArea (&m_view->m_viewPort, m_view->m_viewPort.getLocalBounds());
    ASSERT_TRUE (visible.contains (gMainWindow->getLocalPoint (&lane, foot))) << "the bar lies in view";
    const int undoCount = gActiveScore->GetUndoCount();
    const juce::MemoryBlock before = SavedBytes (gActiveScore);

    Drag (foot, 0);

    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (undoCount)->GetName(), "Drag Note Velocity");
    const juce::File saved = File ("velocity.kstx");
    ASSERT_EQ (gActiveScore->SaveDocument (saved.getFullPathName()), 0);
    CScore reread;
    ASSERT_EQ (reread.Open (saved, gArtist, {}), 0);
    CRawNote* stored = FirstNote (reread);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->GetHead (0)->onVelocity, 127);
    // what the user sees afterwards (kept for a look)
    {
        const auto shot = gMainWindow->createComponentSnapshot (gMainWindow->getLocalBounds());
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("data-lane-velocity.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    CTaskRunner::Undo (*gActiveScore);
    EXPECT_EQ (SavedBytes (gActiveScore), before);
}

// Quick clicks on many velocity bars, the hand moving during each press (and every other time
// back to where it pressed), so that they follow one another as double and triple clicks; then
// as many pencil clicks above the bars: each is one undo step, and Ctrl+Z to the end brings
// every velocity back.
TEST_F (DataLanePeerTest, QuickVelocityClicksAreEachOneUndoStep)
{
    auto& lane = Lane();
    ASSERT_TRUE (lane.isShowing());
    const auto visible = lane.getLocalArea (&m_view->m_viewPort, m_view->m_viewPort.getLocalBounds());
    // the bars in view: every head of the cursor's track whose bar foot the lane shows
    std::vector<juce::Point<int>> feet;
    const int track = gActiveScore->GetCursor().m_track;
    LinearBarAtX (0.0f);
    for (int b = 0; b < gActiveScore->GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (track, b)->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            const juce::Point<int> foot ((int) LinearClockToX (*gActiveScore->GetBar (b), note->GetHeadClock (0)) + 1,
                                         (int) lane.GetBottomY() - 3);
            if (visible.reduced (4).contains (foot) && (feet.empty() || foot.x > feet.back().x + 6))
                feet.push_back (foot);
        }
    ASSERT_GE (feet.size(), 8u) << "too few bars in view";
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    const int steps = gActiveScore->GetUndoCount();

    m_mouse.Pause();
    constexpr int kClicks = 28;
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    for (int i = 0; i < kClicks; ++i)
    {
        const auto foot = feet[(size_t) i % feet.size()];
        const auto top = foot.withY (foot.y - 10 - 3 * (i % 7)) + juce::Point<int> (i % 3 - 1, 0);
        Send (&lane, foot, {});
        Send (&lane, foot, held);
        Send (&lane, top, held);
        // every other hand comes back to where it pressed before it lets go
        const auto release = i % 2 == 0 ? top : foot;
        Send (&lane, release, held);
        Send (&lane, release, {});
    }
    // then the pencil: a click above each of the next bars sets its velocity there
    m_mouse.Pause();
    Send (&m_view->m_info.m_pencilBtn, { 10, 10 }, held);
    Send (&m_view->m_info.m_pencilBtn, { 10, 10 }, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (m_view->m_info.m_toolMode, 1);
    m_mouse.Pause();
    for (int i = 0; i < kClicks; ++i)
    {
        const auto at = feet[(size_t) (i + 3) % feet.size()].withY (4 + i % 5);
        Send (&lane, at, {});
        Send (&lane, at, held);
        Send (&lane, at + juce::Point<int> (i % 2, 1), held);
        Send (&lane, at + juce::Point<int> (i % 2, 1), {});
    }
    juce::ModifierKeys::currentModifiers = {};
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_NE (SavedBytes (gActiveScore), before) << "the clicks changed no velocity";
    EXPECT_EQ (gActiveScore->GetUndoCount(), steps + 2 * kClicks);

    const auto undo = juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0);
    const auto redo = juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    for (int i = 0; i < 30; ++i)
        Key (undo);
    for (int i = 0; i < 30; ++i)
        Key (redo);
    for (int i = 0; i < 2 * kClicks + 2; ++i)
        Key (undo);
    EXPECT_EQ (SavedBytes (gActiveScore), before) << "velocities kept after undo to the end";
}

// The pencil clicked in the velocity lane between two bars, on no note: nothing changes and no
// "Set Velocity" step is left to undo; clicked a pixel beside a bar's foot, it sets that bar.
TEST_F (DataLanePeerTest, APencilClickSetsTheBarItLandsOnAndBetweenBarsLeavesNoUndoStep)
{
    auto& lane = Lane();
    ASSERT_TRUE (lane.isShowing());
    const int track = gActiveScore->GetCursor().m_track;
    CTrkBar* tb = gActiveScore->GetTrkBar (track, 0);
    std::vector<int> xs;
    LinearBarAtX (0.0f);
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
        xs.push_back ((int) LinearClockToX (*gActiveScore->GetBar (0), static_cast<CRawNote*> (it)->GetHeadClock (0)) + 1);
    ASSERT_GE (xs.size(), 2u);
    ASSERT_GT (xs[1] - xs[0], 16) << "the first two bars stand too close";
    const juce::Point<int> between ((xs[0] + xs[1]) / 2, 10);
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    const int steps = gActiveScore->GetUndoCount();

    m_mouse.Pause();
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    Send (&m_view->m_info.m_pencilBtn, { 10, 10 }, held);
    Send (&m_view->m_info.m_pencilBtn, { 10, 10 }, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (m_view->m_info.m_toolMode, 1);
    const auto click = [&] (juce::Point<int> p) {
        m_mouse.Pause();
        Send (&lane, p, {});
        Send (&lane, p, held);
        Send (&lane, p, {});
        juce::ModifierKeys::currentModifiers = {};
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    };
    click (between);

    EXPECT_EQ (gActiveScore->GetUndoCount(), steps) << "an empty undo step";
    EXPECT_EQ (SavedBytes (gActiveScore), before);

    // a click a pixel right of the first bar's foot, near the lane's top, sets that velocity
    CRawNote* first = FirstNote (*gActiveScore);
    ASSERT_NE (first, nullptr);
    ASSERT_LT (first->GetHead (0)->onVelocity, 110);
    click ({ xs[0] + 1, 10 });
    ASSERT_EQ (gActiveScore->GetUndoCount(), steps + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (steps)->GetName(), "Set Velocity");
    EXPECT_GE (FirstNote (*gActiveScore)->GetHead (0)->onVelocity, 110);
}

TEST_F (DataLanePeerTest, DragsWhileSavingOrPlayingChangeNothing)
{
    CRawNote* note = FirstNote (*gActiveScore);
    ASSERT_NE (note, nullptr);
    const auto foot = BarFoot (note);
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    for (int flag : { (int) kFlagSaving, (int) kFlagSeqRunning })
    {
        gFlags[flag] = 1;
        Drag (foot, 0);
        gFlags[flag] = 0;
    }
    EXPECT_EQ (SavedBytes (gActiveScore), before);
}

// The data-type button chosen with the mouse, then a pencil stroke down the lane: controller 7
// values along it, as one "Insert Data".
TEST_F (DataLanePeerTest, APencilStrokeAfterChoosingAControllerInsertsItsValues)
{
    auto& info = m_view->m_info;
    ASSERT_TRUE (info.m_dataTypeBtn.isShowing());
    std::vector<int> offered;
    CScopedModalScript script ([&] (const TModalRequest& r)
    {
        for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
            offered.push_back (it.getItem().itemID);
        return TModalAnswer { 1008 }; // controller 7
    });
    m_mouse.Pause();
    const auto centre = info.m_dataTypeBtn.getLocalBounds().getCentre();
    Send (&info.m_dataTypeBtn, centre, juce::ModifierKeys::leftButtonModifier);
    Send (&info.m_dataTypeBtn, centre, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FALSE (offered.empty());
    ASSERT_EQ (info.m_dataType, 1);
    EXPECT_EQ (info.m_controller, 7);

    m_mouse.Pause();
    Send (&info.m_pencilBtn, { 10, 10 }, juce::ModifierKeys::leftButtonModifier);
    Send (&info.m_pencilBtn, { 10, 10 }, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (info.m_toolMode, 1);
    const int track = gActiveScore->GetCursor().m_track;
    const auto count = [track]
    {
        int n = 0;
        for (int b = 0; b < gActiveScore->GetNumBars(); ++b)
        {
            CTrkBar* tb = gActiveScore->GetTrkBar (track, b);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, CONTROLLER_OBJ);)
                n += ! static_cast<CBarItem*> (it)->IsDeleted() && static_cast<CData*> (it)->GetData1() == 7 ? 1 : 0;
        }
        return n;
    };
    const int before = count();
    const int undoCount = gActiveScore->GetUndoCount();
    auto& lane = Lane();
    const int bottom = (int) lane.GetBottomY();
    juce::Point<int> p (40, 5);
    m_mouse.Pause();
    Send (&lane, p, {});
    Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
    for (int i = 0; i < 30; ++i)
    {
        p = { 40 + i * 10, 5 + (bottom - 10) * i / 29 };
        Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
    }
    Send (&lane, p, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    EXPECT_GT (count(), before + 5) << "a value at each grid step where the line falls";
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (undoCount)->GetName(), "Insert Data");
    {
        const auto shot = gMainWindow->createComponentSnapshot (gMainWindow->getLocalBounds());
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("data-lane-controller.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    CTaskRunner::Undo (*gActiveScore);
    EXPECT_EQ (count(), before);
}
} // namespace

// The controller list under the data-type button shows only while controllers are edited, holds
// the voice's controllers and chooses the one the lane edits; the menu offers the quick
// controllers and the "Expressions" switch, which it toggles.
TEST_F (DataLanePeerTest, TheControllerListAndTheExpressionsSwitch)
{
    auto& info = m_view->m_info;
    EXPECT_FALSE (info.m_controllerCombo.isVisible()) << "velocities: no controller list";
    std::vector<int> offered;
    int answer = 1008; // controller 7
    CScopedModalScript script ([&] (const TModalRequest& r)
    {
        offered.clear();
        for (juce::PopupMenu::MenuItemIterator it (*r.menu, true); it.next();)
            offered.push_back (it.getItem().itemID);
        return TModalAnswer { answer };
    });
    auto pressTypeButton = [&] {
        m_mouse.Pause();
        const auto centre = info.m_dataTypeBtn.getLocalBounds().getCentre();
        Send (&info.m_dataTypeBtn, centre, juce::ModifierKeys::leftButtonModifier);
        Send (&info.m_dataTypeBtn, centre, {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    };
    pressTypeButton();
    ASSERT_EQ (info.m_dataType, 1);
    for (int quick : { 1, 2, 4, 7, 8, 10, 11, 64 })
        EXPECT_NE (std::find (offered.begin(), offered.end(), quick + 1001), offered.end()) << quick;
    EXPECT_NE (std::find (offered.begin(), offered.end(), 20000), offered.end());
    EXPECT_TRUE (info.m_controllerCombo.isShowing());
    ASSERT_GT (info.m_controllerCombo.getNumItems(), 0);
    EXPECT_EQ (info.m_controllerCombo.getSelectedId(), 8) << "controller 7 chosen";

    info.m_controllerCombo.setSelectedId (11, juce::sendNotificationSync); // controller 10, as a user's pick
    EXPECT_EQ (info.m_controller, 10);

    const uint8_t shown = gPrefs.m_bShowDataExpressions;
    answer = 20000;
    pressTypeButton();
    EXPECT_NE (gPrefs.m_bShowDataExpressions, shown);
    EXPECT_EQ (info.m_dataType, 1) << "the switch leaves the data type";
    pressTypeButton();
    EXPECT_EQ (gPrefs.m_bShowDataExpressions, shown);

    answer = 1;
    pressTypeButton();
    EXPECT_EQ (info.m_dataType, 0);
    EXPECT_FALSE (info.m_controllerCombo.isVisible());
}

// With "Expressions" on, the staff lane shows the track's expressions at their clocks; a band
// over one selects it and a drag along the lane moves it to another beat as one "Drag Symbol".
TEST_F (DataLanePeerTest, TheStaffLaneShowsSelectsAndMovesExpressionsWhileTheSwitchIsOn)
{
    auto& info = m_view->m_info;
    ASSERT_FALSE (info.m_bPianoRoll) << "the staff view";
    CStaffLane& lane = m_view->m_graphicData.m_staffLane;
    ASSERT_TRUE (lane.isShowing());
    const int track = gActiveScore->GetCursor().m_track;
    CTrkBar* tb = gActiveScore->GetTrkBar (track, 0);
    alignas (8) uint8_t room[128] {};
    CExpression* made = BuildTextExpression (room, "dolce", -600);
    ASSERT_NE (tb->InsertItem (made, false), nullptr);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextItem (it, EXPRESSION_OBJ));
    auto* expr = static_cast<CBarItem*> (it);

    // where the lane shows the words: the rows a press at their start hits them
    LinearBarAtX (0.0f);
    const int x0 = (int) LinearClockToX (*gActiveScore->GetBar (0), 0) + 4;
    auto rowsHit = [&] {
        std::vector<int> rows;
        for (int y = 0; y < lane.getHeight(); ++y)
            if (lane.HitTest ({ x0, y }) == expr)
                rows.push_back (y);
        return rows;
    };
    gPrefs.m_bShowDataExpressions = 0;
    EXPECT_TRUE (rowsHit().empty()) << "hidden while the switch is off";
    gPrefs.m_bShowDataExpressions = 1;
    const std::vector<int> rows = rowsHit();
    ASSERT_FALSE (rows.empty());
    const juce::Rectangle<int> box (x0 - 4, rows.front(), 30, rows.back() - rows.front() + 1);

    // a band from left of the words over them selects the expression
    m_mouse.Pause();
    juce::Point<int> p (std::max (1, box.getX() - 6), box.getY() - 4);
    Send (&lane, p, {});
    Send (&lane, p, juce::ModifierKeys::leftButtonModifier);
    for (; p.x < box.getRight() + 4; p.x += 6)
        Send (&lane, { p.x, box.getBottom() + 4 }, juce::ModifierKeys::leftButtonModifier);
    Send (&lane, { p.x, box.getBottom() + 4 }, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (expr->IsSelected());

    // dragged a beat and more to the right
    const int undoCount = gActiveScore->GetUndoCount();
    const float beat = LinearClockToX (*gActiveScore->GetBar (0), 480) - LinearClockToX (*gActiveScore->GetBar (0), 0);
    m_mouse.Pause();
    juce::Point<int> q = box.getCentre();
    Send (&lane, q, {});
    Send (&lane, q, juce::ModifierKeys::leftButtonModifier);
    for (int i = 0; i < 8; ++i)
    {
        q.x += (int) (beat * 1.1f / 8.0f) + 1;
        Send (&lane, q, juce::ModifierKeys::leftButtonModifier);
    }
    Send (&lane, q, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (undoCount)->GetName(), "Drag Symbol");
    CScoreItem* after = nullptr;
    ASSERT_TRUE (gActiveScore->GetTrkBar (track, 0)->GetNextItem (after, EXPRESSION_OBJ));
    EXPECT_GE (after->GetClock(), 480);
    // the one expression dragged: the cursor went where it landed, not where it was pressed
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, 0);
    EXPECT_EQ (gActiveScore->GetCursor().m_clock, after->GetClock());
    CTaskRunner::Undo (*gActiveScore);
    after = nullptr;
    ASSERT_TRUE (gActiveScore->GetTrkBar (track, 0)->GetNextItem (after, EXPRESSION_OBJ));
    EXPECT_EQ (after->GetClock(), 0);
    gPrefs.m_bShowDataExpressions = 0;
}

// While the page view drags an expression, the staff lane shows its words where they stand on
// the page (the drag's offset taken into the measure's clock), and back at their clock after.
TEST_F (DataLanePeerTest, AnExpressionDraggedInThePageViewMovesInTheStaffLane)
{
    CStaffLane& lane = m_view->m_graphicData.m_staffLane;
    ASSERT_TRUE (lane.isShowing());
    const int track = gActiveScore->GetCursor().m_track;
    CTrkBar* tb = gActiveScore->GetTrkBar (track, 0);
    alignas (8) uint8_t room[128] {};
    ASSERT_NE (tb->InsertItem (BuildTextExpression (room, "dolce", -600), false), nullptr);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextItem (it, EXPRESSION_OBJ));
    auto* expr = static_cast<CExpression*> (it);
    gPrefs.m_bShowDataExpressions = 1;
    LinearBarAtX (0.0f);
    // the leftmost x of a row through the words where the lane hits them
    const int x0 = (int) LinearClockToX (*gActiveScore->GetBar (0), 0) + 4;
    int row = -1;
    for (int y = 0; y < lane.getHeight() && row < 0; ++y)
        if (lane.HitTest ({ x0, y }) == expr)
            row = y;
    ASSERT_GE (row, 0);
    const auto leftmost = [&] {
        for (int x = 0; x < lane.getWidth(); ++x)
            if (lane.HitTest ({ x, row }) == expr)
                return x;
        return -1;
    };
    const int still = leftmost();
    ASSERT_GE (still, 0);

    const float beat = LinearClockToX (*gActiveScore->GetBar (0), 480) - LinearClockToX (*gActiveScore->GetBar (0), 0);
    gFlags[kFlagDragging] = 1;
    gDraggedExpression = expr;
    gExprDragStart = 200; // as the page drag's steps add them up
    const int dragged = leftmost();
    gExprDragStart = 0;
    const int unmoved = leftmost();
    gDraggedExpression = nullptr;
    gFlags[kFlagDragging] = 0;
    EXPECT_GT (dragged, still + (int) beat / 2) << "the words follow the page drag";
    EXPECT_NEAR (unmoved, still, beat / 4) << "a drag that has not moved leaves them at their clock";
    EXPECT_EQ (leftmost(), still);
    gPrefs.m_bShowDataExpressions = 0;
}

namespace
{
// Find Next on a controller event turns the data lane to controllers; on a note to velocities.
TEST_F (GraphicViewPeerTest, FindNextOnAControllerShowsTheControllerLane)
{
    ShowDataView();
    CScore* s = gActiveScore;
    const int track = s->GetCursor().m_track;
    auto* d = static_cast<CData*> (s->GetTrkBar (track, 1)->CreateItem (CONTROLLER_OBJ, 240));
    ASSERT_NE (d, nullptr);
    d->IBarItem (0, 240, 0);
    d->SetData (7, 100);
    m_view->m_info.SetDataType (0, -1);
    ASSERT_EQ (m_view->m_info.m_dataType, 0);
    const TFindCriteria saved = gFindCriteria;
    gFindCriteria = {};
    gFindCriteria.m_bController = true;
    s->SetCurrentBar (0, 0);
    gDocManager.DoCommand (kCmdFindNext, 0);
    gFindCriteria = saved;
    ASSERT_TRUE (d->IsSelected());
    EXPECT_EQ (m_view->m_info.m_dataType, 1);
    EXPECT_EQ (m_view->m_info.m_dataTypeBtn.getButtonText(), CGraphicInfo::GetDataTypeName (1));
}
} // namespace

namespace
{
struct CursorPlacedCounter : CCursorListener
{
    void CursorPlaced (CScore&) override { ++placed; }
    int placed = 0;
};
} // namespace

// The release tells the views that follow the cursor where the lane's press put it.
TEST_F (DataLanePeerTest, AReleaseInTheStaffLanePlacesTheCursorForItsListeners)
{
    CStaffLane& lane = m_view->m_graphicData.m_staffLane;
    ASSERT_TRUE (lane.isShowing());
    CursorPlacedCounter counter;
    gDocManager.AddCursorListener (&counter);
    const juce::Point<int> p (40, lane.getHeight() - 3); // below the staves: a rubber band
    m_mouse.Drag (lane, p, p + juce::Point<int> (30, 0), 3, {}, PeerMouse::Approach::onto);
    juce::ModifierKeys::currentModifiers = {};
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    gDocManager.RemoveCursorListener (&counter);
    EXPECT_GE (counter.placed, 1);
}

namespace
{
// xdotool on this test's display: the real pointer and button, which the framework's drag
// auto-repeat asks the server about.
bool Xdo (const juce::StringArray& args)
{
    juce::ChildProcess p;
    juce::StringArray all { "/usr/bin/xdotool" };
    all.addArray (args);
    return p.start (all) && p.waitForProcessToFinish (10000) && p.getExitCode() == 0;
}
} // namespace

// A rubber band in the piano roll's top rows, pressed with the real button and then held still
// past the edge `past` (screen pixels, from the press): the view keeps scrolling with no
// further move of the mouse, and the band follows.
struct LaneAutoRepeatPeerTest : GraphicViewPeerTest
{
    // The press's lane point, the view scrolled to the roll's top left at full zoom.
    juce::Point<int> ShowTopRows()
    {
        ShowDataView();
        Click (&m_view->m_info, { 40, 10 }); // "Piano Roll"
        EXPECT_TRUE (m_view->m_info.m_bPianoRoll);
        auto& port = m_view->m_viewPort;
        port.SetZoom (200);
        m_view->m_graphicData.ScrollPianoTo (0); // the top rows, above every note
        port.setViewPosition (0, port.getViewPositionY());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_GT (port.getViewedComponent()->getWidth(), port.getViewWidth() + 1000) << "room to scroll";
        return { port.getViewPositionX() + 40, 3 * 14 + 7 };
    }
    // Presses at `from` (lane point), moves a little, then to `to` (screen), waits until
    // `done` holds (at most 10 s) and releases; false when xdotool failed.
    bool HoldAt (juce::Point<int> from, juce::Point<int> to, const std::function<bool()>& done)
    {
        auto& lane = m_view->m_graphicData.m_pianoLane;
        const auto at = lane.localPointToGlobal (from);
        if (! Xdo ({ "mousemove", juce::String (at.x), juce::String (at.y), "mousedown", "1" })
            || ! Xdo ({ "mousemove", juce::String (at.x + 20), juce::String (at.y + 20) })
            || ! Xdo ({ "mousemove", juce::String (to.x), juce::String (to.y) }))
            return false;
        for (int waited = 0; waited < 10000 && ! done(); waited += 20)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        m_band = lane.m_rubberRect;
        m_wasBand = lane.m_bRubberBand;
        if (! Xdo ({ "mouseup", "1" }))
            return false;
        for (int waited = 0; waited < 5000 && lane.m_bRubberBand; waited += 20)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return true;
    }
    juce::Rectangle<int> m_band;
    bool m_wasBand = false;
};

// Past the right edge the time axis scrolls on: one move scrolls by 50 pixels at most, the rest
// is the repeated drag.
TEST_F (LaneAutoRepeatPeerTest, ABandHeldPastTheRightEdgeKeepsScrolling)
{
    if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        GTEST_SKIP() << "needs xdotool (scripts/setup installs it)";
    const auto from = ShowTopRows();
    auto& port = m_view->m_viewPort;
    const int x0 = port.getViewPositionX();
    const auto past = port.localPointToGlobal (juce::Point<int> (port.getViewWidth() + 60, 100));
    const auto scrolled = [&] { return port.getViewPositionX() >= x0 + 400; };
    ASSERT_TRUE (HoldAt (from, past, scrolled));
    EXPECT_TRUE (m_wasBand);
    EXPECT_TRUE (scrolled()) << "the view scrolled on while the mouse was still";
    EXPECT_GE (m_band.getRight(), x0 + port.getViewWidth() + 300) << "the band followed the scrolled view";
}

// Below the roll its rows scroll down the same way.
TEST_F (LaneAutoRepeatPeerTest, ABandHeldBelowThePianoRollScrollsItsRows)
{
    if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        GTEST_SKIP() << "needs xdotool (scripts/setup installs it)";
    const auto from = ShowTopRows();
    auto& piano = m_view->m_graphicData.m_pianoViewport;
    const int y0 = piano.getViewPositionY();
    const auto below = piano.localPointToGlobal (juce::Point<int> (piano.getWidth() / 2, piano.getHeight() + 40));
    const auto scrolled = [&] { return piano.getViewPositionY() >= y0 + 300; };
    ASSERT_TRUE (HoldAt (from, below, scrolled));
    EXPECT_TRUE (m_wasBand);
    EXPECT_TRUE (scrolled()) << "the rows scrolled on while the mouse was still";
    EXPECT_GE (m_band.getBottom(), y0 + piano.getHeight() + 200) << "the band followed the scrolled rows";
}
