// The linear views' measure geometry, the info bar's grid arithmetic, the staff lane's layout
// and the touch tracker's gestures, on a score held in memory.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/linear/CGestureTarget.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/CGraphicLane.h"
#include "views/linear/CNoteBox.h"
#include "panels/tools/TToolState.h"
#include "views/linear/CStaffLane.h"
#include "views/linear/LinearBars.h"
#include "views/linear/TTouchTracker.h"

namespace
{
// Puts a three-measure score held in memory behind gActiveScore, because the linear layout
// functions take no score and read that global. SetUp keeps the previous pointer and TearDown puts
// it back before m_score is destroyed, so the global does not outlive its target. Tests that point
// the global elsewhere set it back themselves.
class LinearGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (m_score.SetupNewScore (ProgramLayoutContext (&m_score), 1, 3, true));
        m_saved = gActiveScore;
        gActiveScore = &m_score;
    }
    void TearDown() override { gActiveScore = m_saved; }

    CScore m_score;
    CScore* m_saved = nullptr;
};

TEST_F (LinearGeometryTest, MeasuresLieFromXTwoAtTheirClockWidth)
{
    // The widths below rest on this length: a measure is clocks * zoom / 200 pixels wide, so 1920
    // clocks give 960 at zoom 100 and 19.2 at zoom 2.
    ASSERT_EQ (m_score.GetBar (0)->m_actualClocks, 1920);
    struct Case { float zoom; float width; };
    const Case cases[] = { { 100.0f, 960.0f }, { 2.0f, 19.2f }, { 20.0f, 192.0f } };
    for (const auto& c : cases)
    {
        const int total = LayoutLinearBars (c.zoom);
        EXPECT_FLOAT_EQ (m_score.GetBar (0)->m_linearX, 2.0f) << c.zoom;
        EXPECT_FLOAT_EQ (m_score.GetBar (0)->m_linearWidth, c.width) << c.zoom;
        // the running x is whole pixels: the next measure starts at the truncated end
        EXPECT_FLOAT_EQ (m_score.GetBar (1)->m_linearX, (float) (int) (2.0f + c.width)) << c.zoom;
        // The total is truncated after each measure and starts from 0, not from the left margin of
        // 2. At zoom 2 it runs 19, 38, 57.
        int expected = 0;
        for (int i = 0; i < 3; ++i)
            expected = (int) ((float) expected + c.width);
        EXPECT_EQ (total, expected) << c.zoom;
    }
}

TEST_F (LinearGeometryTest, OneMeasureTotalsItsWidthWithoutTheMargin)
{
    CScore one;
    ASSERT_TRUE (one.SetupNewScore (ProgramLayoutContext (&one), 1, 1, true));
    // The global points at a local score from here on, so it must be set back before the function
    // ends. The check in between is an EXPECT, which does not return early and skip that.
    gActiveScore = &one;
    EXPECT_EQ (LayoutLinearBars (100.0f), 960);
    gActiveScore = &m_score;
}

TEST_F (LinearGeometryTest, NoScoreLaysOutNothing)
{
    // Without a score the layout reports a width of 0 and no task is begun, so a caller of
    // BeginLinearTask has to test the pointer it gets.
    gActiveScore = nullptr;
    EXPECT_EQ (LayoutLinearBars (100.0f), 0);
    EXPECT_EQ (BeginLinearTask ("Erase Note"), nullptr);
    gActiveScore = &m_score;
}

TEST_F (LinearGeometryTest, APickupAnswersItsOffsetAtItsLeftEdge)
{
    CBar* bar = m_score.GetBar (0);
    bar->m_flags |= CBar::kPickup;
    bar->m_actualClocks = 480;
    // The offset is what the pickup lacks of a full measure, 1920 - 480 = 1440. Its clocks
    // therefore run from 1440 to 1919 rather than from 0.
    ASSERT_EQ (bar->GetPickupOffset(), 1440);
    LayoutLinearBars (100.0f);
    const TLanePos pos = LinearXToPosition (2);
    EXPECT_EQ (pos.bar, 0);
    EXPECT_EQ (pos.clock, 1440);
    // Beats count from zero: 1440 / 480 is beat 3 with no ticks left over, the last beat of a
    // four-beat measure.
    EXPECT_EQ (pos.beat, 3);
    EXPECT_EQ (pos.tick, 0);
    // the play line for the pickup's first clock stands at its left edge
    EXPECT_FLOAT_EQ (LinearClockToX (*bar, 1440), 2.0f);
    // the second measure starts after the pickup's 240 pixels
    EXPECT_EQ (LinearXToPosition (242).bar, 1);
    EXPECT_EQ (LinearXToPosition (242).clock, 0);
}

TEST_F (LinearGeometryTest, AnXPastTheEndAnswersTheLastClock)
{
    LayoutLinearBars (100.0f);
    const TLanePos pos = LinearXToPosition (100000);
    EXPECT_EQ (pos.bar, 2);
    // The answer stays inside the measure, one clock short of its 1920, so it is still a valid
    // position: 3 * 480 + 479 = 1919.
    EXPECT_EQ (pos.clock, 1919);
    EXPECT_EQ (pos.beat, 3);
    EXPECT_EQ (pos.tick, 479);
    // a point in the middle of the second measure
    const TLanePos mid = LinearXToPosition (962 + 480);
    EXPECT_EQ (mid.bar, 1);
    EXPECT_EQ (mid.clock, 960);
    EXPECT_EQ (mid.beat, 2);
}

TEST_F (LinearGeometryTest, AChangedMeasureCountIsLaidOutAgainBeforeItIsRead)
{
    LayoutLinearBars (20.0f);
    // Appending leaves the stored layout one measure short. The lookup has to notice the changed
    // count and lay out again, or the new index 3 could not be found.
    ASSERT_NE (m_score.AppendBar (ProgramLayoutContext (&m_score)), nullptr);
    // the new last measure is found although nobody laid it out
    EXPECT_EQ (LinearXToPosition (100000).bar, 3);
}

TEST (GraphicInfoGridTest, SnapClockRoundsToTheStepAndHalfStepsTowardZero)
{
    CGraphicInfo info (nullptr);
    info.m_gridIndex = 3; // "1/8"
    info.m_bSnapToGrid = true;
    // The step is 240, so the turning point is 120 clocks past a grid line. Exactly 120 falls back
    // to 0 and 121 goes on to 240, with the same distances mirrored below zero.
    const int cases[][2] = { { 119, 0 }, { 120, 0 }, { 121, 240 }, { -121, -240 }, { -120, 0 }, { 359, 240 }, { 361, 480 } };
    for (const auto& c : cases)
        EXPECT_EQ (info.SnapClock (c[0]), c[1]) << c[0];
    info.m_bTriplets = true;
    // Triplets take two thirds of the step, 240 * 2 / 3 = 160, which moves the turning point to
    // 80.
    EXPECT_EQ (info.GetGridStep(), 160);
    EXPECT_EQ (info.SnapClock (81), 160);
    EXPECT_EQ (info.SnapClock (80), 0);
    // quantizing without snapping uses the quantize step, without the triplet factor
    info.m_bSnapToGrid = false;
    info.m_bEnableQuantize = true;
    info.m_quantizeRes = 2;
    // Triplets are still on here. The plain step of 480 takes 241 up to 480, just past its half; a
    // step cut to 320 would have given 320.
    EXPECT_EQ (info.SnapClock (241), 480);
    info.m_bEnableQuantize = false;
    for (int c : { 0, 1, 119, 517, -33 })
        EXPECT_EQ (info.SnapClock (c), c);
    // With snapping off the notation step is a plain 480 although triplets are still on; with
    // snapping on it is the grid step of 160.
    EXPECT_EQ (info.GetNotateStep(), 480);
    info.m_bSnapToGrid = true;
    EXPECT_EQ (info.GetNotateStep(), 160);
}

TEST (GraphicInfoGridTest, TempoFieldsRoundOutwardAndLimitEachOther)
{
    struct Case { int from, to, lo, hi; };
    // The first value rounds down to a ten and the second up, and only then are they put in order:
    // 100 and 55 become 100 and 60, answered as 60..100. Ordering 105 and 95 first would give
    // 90..110 instead of 100..100. The last case shows the outer limits, 10 and 300.
    const Case cases[] = { { 65, 175, 60, 180 }, { 100, 55, 60, 100 }, { 105, 95, 100, 100 }, { 5, 400, 10, 300 } };
    for (const auto& c : cases)
    {
        const auto r = CGraphicInfo::TempoRangeOf (c.from, c.to);
        EXPECT_EQ (r.first, c.lo) << c.from << ".." << c.to;
        EXPECT_EQ (r.second, c.hi) << c.from << ".." << c.to;
    }
}

TEST (GraphicInfoGridTest, LaneGridStepsFollowCompoundMetersAndTriplets)
{
    struct Case { int index; bool compound, triplets; int step; };
    // A compound meter lengthens the step by half, 480 to 720, and triplets then take two thirds,
    // back to 480. Index 3 keeps its 240 in a compound meter. Index 6 is 1920 / 64 = 30, and 20 as
    // a triplet.
    const Case cases[] = { { 2, true, false, 720 }, { 2, true, true, 480 }, { 2, false, false, 480 }, { 0, true, false, 2880 },
                           { 1, true, false, 1440 }, { 3, true, false, 240 }, { 6, false, true, 20 } };
    for (const auto& c : cases)
        EXPECT_EQ (CGraphicInfo::GridStepFor (c.index, c.compound, c.triplets), c.step) << c.index;
}

TEST (GraphicLaneTest, NoteNamesCountOctavesFromMinusTwo)
{
    // The octave is the note number divided by 12, less 2: 60 / 12 - 2 = 3. Numbers outside 0..127
    // have no name and give an empty string.
    EXPECT_EQ (CGraphicLane::NoteName (60), "C3");
    EXPECT_EQ (CGraphicLane::NoteName (61), "C#3");
    EXPECT_EQ (CGraphicLane::NoteName (0), "C-2");
    EXPECT_EQ (CGraphicLane::NoteName (127), "G8");
    EXPECT_EQ (CGraphicLane::NoteName (128), "");
    EXPECT_EQ (CGraphicLane::NoteName (-1), "");
}

TEST (StaffLaneTest, StavesShrinkTheirSpacingUntilTheyFit)
{
    struct Case { int height, preferred, trackType, spacing, y0, y1; };
    // The two staff positions lie eight spacings apart. Type 1 centres the pair, so height 100
    // with spacing 5 gives 50 - 20 and 50 + 20. Type 0 puts the first staff in the middle and type
    // 2 the second, which is why the lowest lane has a first staff at 5 - 16 = -11, outside the
    // lane.
    const Case cases[] = { { 100, 11, 1, 5, 30, 70 },   // two staves
                           { 100, 11, 0, 10, 50, 130 }, // one staff: the middle whatever the spacing
                           { 300, 11, 1, 11, 106, 194 },
                           { 10, 11, 2, 2, -11, 5 } };  // never below 2
    for (const auto& c : cases)
    {
        int y[3] = {};
        EXPECT_EQ (CStaffLane::LayoutStaves (c.height, c.preferred, c.trackType, y), c.spacing) << c.height;
        EXPECT_EQ (y[0], c.y0) << c.height;
        EXPECT_EQ (y[1], c.y1) << c.height;
    }
}

TEST (StaffLaneTest, LedgerLinesStartAtTheSixthPosition)
{
    struct Case { int sPos, lines; bool above; };
    // A line is added at every second position from 6 outward on either side, so 6 and 7 need one
    // and 8 needs two. The sign of the position decides the side.
    const Case cases[] = { { 6, 1, true }, { 7, 1, true }, { 8, 2, true }, { 5, 0, true }, { -5, 0, false }, { -6, 1, false }, { -9, 2, false }, { 0, 0, false } };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected side, so a call that leaves the flag unwritten
        // fails the check below.
        bool above = ! c.above;
        EXPECT_EQ (CStaffLane::LedgerLines (c.sPos, &above), c.lines) << c.sPos;
        // With no ledger lines the side has no meaning, so it is left unchecked.
        if (c.lines > 0)
        {
            EXPECT_EQ (above, c.above) << c.sPos;
        }
    }
}

TEST (StaffLaneTest, SlurredNotesSoundTheirShareOfTheWayToTheNext)
{
    // 80 percent of the 480 clocks to the next note is 384, which exceeds the note's own 240. The
    // longer of the two counts.
    EXPECT_EQ (CStaffLane::SoundedClocks (240, 480, 80), 384);
    EXPECT_EQ (CStaffLane::SoundedClocks (420, 480, 80), 420); // its own duration is longer
    EXPECT_EQ (CStaffLane::SoundedClocks (240, 480, 0), 240);  // not slurred
    EXPECT_EQ (CStaffLane::SoundedClocks (240, 0, 80), 240);   // no next note known
}

// A component that records the gestures it receives.
class GestureSink : public juce::Component, public CGestureTarget
{
public:
    void OnMagnify (const juce::MouseEvent&, float scale, bool horizontal) override { magnify.push_back ({ scale, horizontal ? 1.0f : 0.0f }); }
    void OnWheel (const juce::MouseEvent&, float dx, float dy) override { wheel.push_back ({ dx, dy }); }
    std::vector<std::pair<float, float>> magnify, wheel;
};

class TouchTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tracker reads m_now instead of the real time, so a test decides how long a gesture
        // lasts without waiting.
        m_tracker.m_clock = [this] { return m_now; };
        m_parent.addAndMakeVisible (m_child);
        m_parent.setBounds (0, 0, 400, 300);
        m_child.setBounds (10, 10, 200, 100);
    }
    // A mouse event on the child at x; pressAge is the time since the press the event carries.
    juce::MouseEvent Event (int x, int y, int pressAge)
    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        // Only the distance between the event's time and its press matters, so the base is
        // arbitrary. This time is separate from m_now, and a test that lets time pass has to
        // advance both.
        const auto t = juce::Time (1000000);
        return juce::MouseEvent (source, { (float) x, (float) y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &m_child, &m_child,
                                 t + juce::RelativeTime::milliseconds (pressAge), { 0.0f, 0.0f }, t, 1, false);
    }

    TTouchTracker m_tracker;
    int64_t m_now = 5000;
    GestureSink m_parent; // the gestures travel up to it from the child
    juce::Component m_child;
};

TEST_F (TouchTrackerTest, AQuickDragFlingsTenTimesItsDistancePerSecond)
{
    EXPECT_FALSE (m_tracker.MouseDown (Event (0, 0, 0), &m_child)); // a mouse press stays the caller's
    m_now += 20;
    EXPECT_TRUE (m_tracker.MouseDrag (Event (0, 0, 0), &m_child)); // a drag the press does not date is a pan
    // The fake clock is now 100 ms past the press, the same age the release event carries below.
    m_now += 80;
    EXPECT_TRUE (m_tracker.MouseUp (Event (30, 0, 100), &m_child));
    ASSERT_EQ (m_parent.wheel.size(), 1u);
    // 30 px raised to 50, times 1000 / 100 ms
    EXPECT_FLOAT_EQ (m_parent.wheel[0].first, 500.0f);
    EXPECT_FLOAT_EQ (m_parent.wheel[0].second, 0.0f);
}

TEST_F (TouchTrackerTest, APanMovesByTwiceTheMouseAndAStillPressDoesNothing)
{
    m_tracker.MouseDown (Event (0, 0, 0), &m_child);
    // The first drag only starts the pan and sends nothing, so the next one alone accounts for the
    // single recorded wheel move.
    m_tracker.MouseDrag (Event (0, 0, 0), &m_child);
    m_tracker.MouseDrag (Event (5, -3, 0), &m_child);
    ASSERT_EQ (m_parent.wheel.size(), 1u);
    EXPECT_FLOAT_EQ (m_parent.wheel[0].first, 10.0f);
    EXPECT_FLOAT_EQ (m_parent.wheel[0].second, -6.0f);
    m_tracker.MouseUp (Event (5, -3, 30), &m_child); // no further movement: no fling
    EXPECT_EQ (m_parent.wheel.size(), 1u);

    // Emptied so that the final check speaks for the held press alone.
    m_parent.wheel.clear();
    m_tracker.MouseDown (Event (0, 0, 0), &m_child);
    m_now += 300;
    EXPECT_FALSE (m_tracker.MouseDrag (Event (0, 0, 300), &m_child)); // a held press is the caller's drag
    EXPECT_FALSE (m_tracker.MouseUp (Event (40, 0, 310), &m_child));
    EXPECT_TRUE (m_parent.wheel.empty());
}

TEST_F (TouchTrackerTest, AReleaseInThePressMillisecondFlingsABoundedDistance)
{
    m_tracker.MouseDown (Event (0, 0, 0), &m_child);
    m_tracker.MouseDrag (Event (0, 0, 0), &m_child);
    m_tracker.MouseUp (Event (0, 30, 0), &m_child);
    ASSERT_EQ (m_parent.wheel.size(), 1u);
    EXPECT_FLOAT_EQ (m_parent.wheel[0].first, 0.0f);
    // No time has passed since the press, so the speed is worked out over kShortestFlingMs instead
    // of dividing by zero. The 30 pixels are raised to 50 as in any short fling, while the axis
    // that did not move stays at 0.
    EXPECT_FLOAT_EQ (m_parent.wheel[0].second, 50.0f * 1000.0f / (float) TTouchTracker::kShortestFlingMs);
}
} // namespace

namespace
{
TEST (NoteBoxTest, CellsPerformTheNotePaletteCommandOfTheirValue)
{
    struct Case { int cell, command; };
    // The commands form two runs: cells from 0 count up from 0x5001 and cells from 8 count up from
    // 0x5012. Cell 13 is thus 0x5012 + 5 = 0x5017, written here as 20503. Outside 0..16 the answer
    // is 0, no command.
    const Case cases[] = { { 0, 0x5001 }, { 7, 0x5008 }, { 8, 0x5012 }, { 13, 20503 }, { 16, 0x501A }, { -1, 0 }, { 17, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (CNoteBox::CommandOfCell (c.cell), c.command) << c.cell;
}

TEST (NoteBoxTest, APressOnSharpTakesThePencil)
{
    // The cursor mode is a global shared with other tests, so it is kept here and restored at the
    // end. Starting from the select tool makes a switch to the pencil visible.
    const int mode = gCursorMode;
    gCursorMode = kSelectTool;
    CNoteBox box;
    const auto at = box.GetCellBounds (13).getCentre().toFloat();
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Time t (1000000);
    box.mouseDown (juce::MouseEvent (source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box, t, at, t, 1, false));
    EXPECT_EQ (gCursorMode, 1);
    // a press between the cells leaves everything as it was
    gCursorMode = kSelectTool;
    const juce::Point<float> outside (-5.0f, -5.0f);
    box.mouseDown (juce::MouseEvent (source, outside, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box, t, outside, t, 1, false));
    EXPECT_EQ (gCursorMode, 0);
    gCursorMode = mode;
}

TEST (NoteBoxTest, TheStripMarksTheDotsAccidentalAndValueItMirrors)
{
    CNoteBox box;
    box.m_toolState.m_dots = 3;
    box.m_toolState.m_accidental = 2;
    box.m_toolState.m_noteValue = 4; // the eighth
    // The cells do not follow the tool state by themselves; each change to m_toolState shows only
    // after this call.
    box.UpdateCells();
    std::vector<int> on;
    for (int i = 0; i < CNoteBox::kCells; ++i)
        if (box.IsOn (i))
            on.push_back (i);
    // Note value 4 lights cell 3, three dots light cell 10 alone rather than 8 to 10, and
    // accidental 2 lights cell 14. The loop collects them in ascending order.
    EXPECT_EQ (on, (std::vector<int> { 3, 10, 14 }));
    box.m_toolState.m_dots = 0;
    box.UpdateCells();
    EXPECT_FALSE (box.IsOn (8) || box.IsOn (9) || box.IsOn (10));
}
} // namespace
