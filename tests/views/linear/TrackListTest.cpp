// The track list's rows, drop zones and channel rule, and the track viewport's zoom, row
// height and playback follow, on a track view of its own over an open score.
#include "../../commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/TTrackRequest.h"
#include "score/CBar.h"
#include "views/CTrackViewContainer.h"
#include "views/linear/LinearBars.h"

namespace
{
// Each test opens a score with named tracks, lays out a track view of its own over it, then drives
// the list or viewport directly and reads back cell bounds, button states, scroll positions and
// score fields. The score is reached through the global gActiveScore, so a change made there shows
// in the rows only after UpdateCells has run. Expected pixel values rest on the 800 by 400 view
// and the 44 pixel default row, so changing either means recomputing them.
class TrackListTest : public DocManagerTest
{
protected:
    void Open (int tracks, int bars = 2)
    {
        OpenNamedTracks ("tracks.kstx", tracks, bars);
        ASSERT_NE (gActiveScore, nullptr);
        m_view = std::make_unique<CTrackViewContainer>();
        m_view->setSize (800, 400);
        // The bars are laid out first, because the width returned for the current zoom is what
        // Layout needs to size the track area.
        m_view->Layout (LayoutLinearBars ((float) m_view->m_viewPort.GetZoom()));
        m_view->m_trackList.UpdateCells (-1);
    }
    void TearDown() override
    {
        // The view is destroyed while the score is still open, before the base fixture tears down.
        m_view.reset();
        DocManagerTest::TearDown();
    }
    // Builds a wheel event at (10, 10) whose modifiers alone differ between tests; the viewport is
    // both the event's component and its originator, so no coordinate conversion comes in.
    juce::MouseEvent Wheel (juce::ModifierKeys mods)
    {
        auto& port = m_view->m_viewPort;
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, mods, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &port, &port, now, { 10.0f, 10.0f }, now, 1, false);
    }
    static juce::MouseWheelDetails Delta (float dy) { return { 0.0f, dy, false, false, false }; }

    std::unique_ptr<CTrackViewContainer> m_view;
};

TEST_F (TrackListTest, ThreeTracks60HighGiveRowsAt0_60_120AndHideTheOtherCells)
{
    Open (3);
    // The heights are written straight into the tracks, so the rows take them up only at the
    // UpdateCells call below.
    for (int t = 0; t < 3; ++t)
        gActiveScore->GetTrack (t)->m_viewHeight = 60;
    auto& list = m_view->m_trackList;
    list.UpdateCells (-1);
    for (int t = 0; t < 3; ++t)
    {
        EXPECT_TRUE (list.m_cells[(size_t) t].isVisible());
        EXPECT_EQ (list.m_cells[(size_t) t].getY(), 60 * t);
        EXPECT_EQ (list.m_cells[(size_t) t].getHeight(), 60);
    }
    // Stops at the first visible spare cell instead of reporting every one up to kMaxRows.
    for (int i = 3; i < CTrackList::kMaxRows; ++i)
        ASSERT_FALSE (list.m_cells[(size_t) i].isVisible()) << i;
    EXPECT_EQ (list.GetTotalHeight(), 180);
}

TEST_F (TrackListTest, WithAnyTrackSoloedEveryOtherRowShowsMuteOn)
{
    Open (3);
    auto& list = m_view->m_trackList;
    gDocManager.SetTrackSolo (1, -1, true, false, gActiveScore);
    list.UpdateCells (-1);
    EXPECT_TRUE (list.m_cells[0].m_muteBtn.getToggleState());
    EXPECT_FALSE (list.m_cells[1].m_muteBtn.getToggleState());
    EXPECT_TRUE (list.m_cells[1].m_soloBtn.getToggleState());
    EXPECT_TRUE (list.m_cells[2].m_muteBtn.getToggleState());
    EXPECT_FALSE (gActiveScore->GetTrack (0)->IsMuted (-1)) << "the flag itself stays off";
    // The solo is cleared before track 2 is muted, so what row 0 shows no longer comes from a solo
    // and row 2 shows its own flag.
    gDocManager.SetTrackSolo (1, -1, false, false, gActiveScore);
    gDocManager.SetTrackMute (2, -1, true, false, gActiveScore);
    list.UpdateCells (-1);
    EXPECT_FALSE (list.m_cells[0].m_muteBtn.getToggleState());
    EXPECT_TRUE (list.m_cells[2].m_muteBtn.getToggleState());
}

TEST_F (TrackListTest, InstrumentDropZonesSplitEachRowInThirds)
{
    // With 44 / 3 = 14, a row's upper zone is offsets 0 to 13, the middle 14 to 29 and the lower
    // 30 to 43. For example y 125 is offset 37 in row 2, which starts at 88, so the drop goes
    // after it, at index 3.
    Open (3); // rows of 44: thirds of 14
    struct TCase
    {
        int y;
        bool inclusive;
        int index;
        bool onRow;
    };
    const TCase cases[] = {
        { 0, true, 0, false },    // the first row's upper third: before track 0
        { 14, true, 0, true },    // the middle third's first pixel counts for a drop
        { 14, false, 1, false },  // but not for the highlight
        { 29, true, 0, true },    // its last pixel
        { 30, true, 1, false },   // the lower third: before the next track
        { 44, true, 1, false },   // the boundary of rows 0 and 1
        { 88, true, 2, false },   // the boundary of rows 1 and 2
        { 110, true, 2, true },   // the middle of row 2
        { 125, true, 3, false },  // the last row's lower third: after it
        { 500, true, 3, false },  // below the last row
    };
    for (const TCase& c : cases)
    {
        // Starts as the opposite of the expected value, so a DropZone that left the output unset
        // would fail.
        bool onRow = ! c.onRow;
        EXPECT_EQ (CTrackList::DropZone (c.y, c.inclusive, onRow), c.index) << "y " << c.y;
        EXPECT_EQ (onRow, c.onRow) << "y " << c.y;
    }
}

TEST_F (TrackListTest, ADropOnARowOfTheSameMidiDeviceKeepsItsChannelAndAPluginGetsChannel0)
{
    Open (2);
    CTrack* t = gActiveScore->GetTrack (1);
    gDocManager.SetTrackChannel (1, 0, 5);
    const int device = t->m_voices[0].deviceId;
    // Devices from 2000 up take the plugin case tested last, so the track must start on a lower
    // one for the channel rule to apply.
    ASSERT_LT (device, 2000);
    TTrackRequest r;
    r.device = device;
    EXPECT_EQ (CTrackList::DropChannel (r, 1, true), 5);
    // between rows: the device's first free channel
    bool used[16];
    const int free = gActiveScore->FindFreeChannel (device, used);
    EXPECT_EQ (CTrackList::DropChannel (r, 1, false), free);
    // Proves that the two drops really differ: if the free channel were also 5, the row and
    // between-row results could not be told apart.
    EXPECT_NE (free, 5);
    r.device = 2000;
    EXPECT_EQ (CTrackList::DropChannel (r, 1, true), 0);
}

TEST_F (TrackListTest, TheRowHeightIsKeptBetween20And240AndTheSliderGivesEvenHeights)
{
    Open (2);
    auto& port = m_view->m_viewPort;
    struct TCase
    {
        int asked, got;
    };
    // One value below the range, one above and one inside it; the clamped result must reach the
    // list, the score, the track and the height of the data area alike.
    for (const TCase& c : { TCase { 300, 240 }, TCase { 10, 20 }, TCase { 60, 60 } })
    {
        port.SetTrackHeight (c.asked);
        EXPECT_EQ (m_view->m_trackList.m_rowHeight, c.got) << c.asked;
        EXPECT_EQ (gActiveScore->m_trackHeight, c.got) << c.asked;
        EXPECT_EQ (gActiveScore->GetTrack (1)->m_viewHeight, c.got) << c.asked;
        EXPECT_EQ (m_view->m_trackData.getHeight(), 2 * c.got) << c.asked;
    }
    // The synchronous notification runs the slider's listeners before setValue returns, so the row
    // height can be checked at once. 45 is odd, which forces the rounding to show.
    port.m_vZoom.setValue (45.0, juce::sendNotificationSync);
    EXPECT_EQ (m_view->m_trackList.m_rowHeight % 2, 0);
    EXPECT_EQ (m_view->m_trackList.m_rowHeight, (int) port.m_vZoom.getValue());
}

TEST_F (TrackListTest, ControlWheelStopsAtZoom200And2AndAltWheelStepsTheRowHeight)
{
    Open (2);
    auto& port = m_view->m_viewPort;
    port.ApplyZoom (200);
    port.mouseWheelMove (Wheel (juce::ModifierKeys::ctrlModifier), Delta (1.0f));
    EXPECT_EQ (port.GetZoom(), 200);
    port.ApplyZoom (2);
    port.mouseWheelMove (Wheel (juce::ModifierKeys::ctrlModifier), Delta (-1.0f));
    EXPECT_EQ (port.GetZoom(), 2);
    // A step up from the lower limit shows that the wheel still works there, and that one notch is
    // one zoom unit.
    port.mouseWheelMove (Wheel (juce::ModifierKeys::ctrlModifier), Delta (1.0f));
    EXPECT_EQ (port.GetZoom(), 3);
    EXPECT_EQ (m_view->m_trackData.getWidth(), LayoutLinearBars (3.0f));
    // Zooming has left the rows at 44, so one notch gives 44 + 2 = 46.
    port.mouseWheelMove (Wheel (juce::ModifierKeys::altModifier), Delta (1.0f));
    EXPECT_EQ (m_view->m_trackList.m_rowHeight, 46);
}

TEST_F (TrackListTest, AWheelGestureWithEqualDeltasScrollsVertically)
{
    // Twenty rows of 44 make 880 pixels, well over the view's height, so there is room to scroll
    // down.
    Open (20);
    auto& port = m_view->m_viewPort;
    port.ApplyZoom (100);
    port.setViewPosition (50, 50);
    // Negative deltas raise the position. On a tie only y moves, 50 to 60; in the next call the
    // horizontal delta is larger, so only x moves, 50 to 62.
    port.OnWheel (Wheel ({}), -10.0f, -10.0f);
    EXPECT_EQ (port.getViewPosition(), juce::Point<int> (50, 60));
    port.OnWheel (Wheel ({}), -12.0f, -10.0f);
    EXPECT_EQ (port.getViewPosition(), juce::Point<int> (62, 60));
}

TEST_F (TrackListTest, PlayingABarWiderThanTheViewKeepsThePositionBetweenTheLeftEdgeAnd20PixelsBeforeTheRight)
{
    Open (2, 8);
    auto& port = m_view->m_viewPort;
    port.ApplyZoom (200); // a 4/4 measure is 1920 pixels, the view 520
    ASSERT_EQ (port.getWidth(), 520);
    // The order of the cases matters, since each starts from the scroll position the previous one
    // left. Clock 1440 lies beyond the first 500 pixels, so the view jumps to 1442; 1500 and 1900
    // stay within 1442 to 1942 and move nothing; 100 lies left of the edge, so the view jumps back
    // to 102.
    struct TCase
    {
        int clock, position;
    };
    // the play position's x is 2 + clock at this zoom
    for (const TCase& c : { TCase { 1440, 1442 }, TCase { 1500, 1442 }, TCase { 1900, 1442 }, TCase { 100, 102 } })
    {
        gActiveScore->SetCurrentClock (0, c.clock);
        port.ScrollToBar (0, 0);
        EXPECT_EQ (port.getViewPositionX(), c.position) << c.clock;
        const int px = 2 + c.clock;
        EXPECT_GE (px, port.getViewPositionX());
        EXPECT_LE (px, port.getViewPositionX() + port.getWidth() - 20);
    }
    // a measure that fits is brought in whole
    port.ApplyZoom (20);
    // At zoom 20 a measure is about 192 pixels, so from position 0 the third one would be cut off
    // by the right edge at 520 and the view has to move.
    port.setViewPosition (0, 0);
    port.ScrollToBar (0, 2);
    EXPECT_EQ (port.getViewPositionX(), (int) gActiveScore->GetBar (2)->m_linearX);
}
} // namespace
