// The page under real input: the main view in a window on the X display, mouse events handed to
// the window's peer as the X event loop hands them, so hit tests, click counts and the
// selection act as for a user.
#include "PageMouseFixture.h"

namespace
{
class PagePeerTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        OpenNotes (120); // laid out over three pages and more
        ASSERT_GE (gActiveScore->GetPageCount(), 3);
        m_content->setBounds (0, 0, 1280, 720);
        m_content->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        m_content->setVisible (true);
        ASSERT_NE (m_content->getPeer(), nullptr);
        // the first paint: presses count only after it
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        ASSERT_TRUE (Pane()->IsPainted());
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (m_content != nullptr)
            m_content->removeFromDesktop();
        PageMouseTest::TearDown();
    }

    // One mouse event at a point of the first page pane, through the window's peer.
    void Send (juce::Point<int> panePoint, juce::ModifierKeys mods)
    {
        const auto at = m_content->getLocalPoint (Pane(), panePoint).toFloat();
        m_time += 10;
        // the X11 peer takes the keys held from each event's state before it passes the event on
        juce::ModifierKeys::currentModifiers = mods;
        m_content->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, m_time);
    }
    // A press and a release, far enough from the last click in time not to count as a double click.
    void PeerClick (juce::Point<int> p, juce::ModifierKeys keys = {})
    {
        m_time += 2000;
        Send (p, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
        Send (p, keys);
    }

    juce::int64 m_time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (PagePeerTest, ClicksThroughTheWindowSelectAddAndDeselect)
{
    auto notes = Notes();
    ASSERT_EQ (notes.size(), 2u);
    const auto a = HeadOf (notes[0]), b = HeadOf (notes[1]);
    ASSERT_NE (a, b);
    PeerClick (a);
    EXPECT_EQ (gClickCount, 1);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());

    PeerClick (b, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());

    // Ctrl on a selected note takes only that note out
    PeerClick (a, juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());

    // empty paper: the page's top margin
    PeerClick ({ a.x, 8 });
    EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());
}

TEST_F (PagePeerTest, TwoQuickClicksCountAsADoubleClick)
{
    const auto a = HeadOf (Notes()[0]);
    const auto paper = juce::Point<int> (a.x, 8);
    PeerClick (paper);
    Send (paper, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (gClickCount, 2);
    Send (paper, {});
}

TEST_F (PagePeerTest, APressAndReleaseWithinTwoPixelsChangesNothing)
{
    CScore* s = gActiveScore;
    const std::string before = TaskCheck::Saved (*s);
    const int undo = s->GetUndoCount();
    const auto a = HeadOf (Notes()[0]);
    m_time += 2000;
    Send (a, juce::ModifierKeys::leftButtonModifier);
    Send (a + juce::Point<int> (1, -2), juce::ModifierKeys::leftButtonModifier);
    Send (a + juce::Point<int> (2, -1), {});
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (gDragTask, nullptr);
    // only the selection differs: deselected, the document is as it was
    gDocManager.DeselectAll();
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}
