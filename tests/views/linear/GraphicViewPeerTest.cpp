// The graphic view as a user reaches it: the main window on the X display with the
// engraved-pages fixture, Shift+D, the info bar's tabs and the piano roll pressed and dragged
// through the window's peer.
#include "../MainWindowPeerFixture.h"
#include "app/Flags.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"
#include "tasks/CScoreTask.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMainView.h"
#include "views/CSplitter.h"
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
        m_time += 1000;
        Send (c, p, {});
        Send (c, p, juce::ModifierKeys::leftButtonModifier);
        Send (c, p, {});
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
        tb->LinkChain();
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
        m_time += 1000;
        Send (splitter, centre, {});
        Send (splitter, centre, juce::ModifierKeys::leftButtonModifier);
        Send (splitter, centre, {});
        Send (splitter, centre, juce::ModifierKeys::leftButtonModifier);
        Send (splitter, centre, {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    };
    doubleClick();
    EXPECT_LE (m_view->getHeight(), 1) << "the lower pane collapses";
    doubleClick();
    EXPECT_NEAR (m_view->getHeight(), before, 1);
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

    m_time += 1000;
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
    gActiveScore->Undo();
    EXPECT_EQ (SavedBytes (gActiveScore), before);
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
    tb->LinkChain();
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
