// The piano roll's pitch scale, the lanes' data values and the lane menu, on a graphic view
// built on its own.
#include <gtest/gtest.h>
#include "audio/CAudioEngine.h"
#include "audio/CMidiOutputSink.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "playback/CMidi.h"
#include "score/CTrack.h"
#include "views/linear/LinearBars.h"
#include "platform/CModalSeam.h"
#include "score/CData.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "views/CGraphicViewContainer.h"
#include "views/linear/CPianoLane.h"
#include "views/linear/CGraphicPianoKeys.h"
#include "views/linear/CGraphicInfo.h"
#include "items/CHead.h"

namespace
{
TEST (PianoLaneTest, RowsRunFromPitch127AtTheTopAtTheKeyHeight)
{
    CGraphicViewContainer view;
    auto& lane = view.m_graphicData.m_pianoLane;
    ASSERT_EQ (view.m_info.m_keyHeight, 14);
    struct Case { int y, pitch; };
    const Case cases[] = { { 0, 127 }, { 13, 127 }, { 14, 126 }, { 27, 126 }, { 127 * 14, 0 }, { 127 * 14 + 13, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (lane.IntValueAtY (c.y, nullptr), c.pitch) << c.y;
    EXPECT_FLOAT_EQ (lane.PitchToY (60, 0, 14.0f), 67.0f * 14.0f);
    EXPECT_EQ (lane.GetValueLabel (0), "G8");
    EXPECT_EQ (lane.GetValueLabel (128 * 14), ""); // below the lowest row
    view.m_info.m_keyHeight = 8;
    EXPECT_EQ (lane.IntValueAtY (8, nullptr), 126);
}
} // namespace

namespace
{
// The data lane of a view over a one-track score: its value scale spans 128 pixels.
class LaneValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (m_score.SetupNewScore (1, 2, true));
        m_saved = gActiveScore;
        gActiveScore = &m_score;
        m_lane.setBounds (0, 0, 600, 131); // bottom 128, top 0
        m_view.m_info.m_toolMode = 1;      // the pencil draws strokes
    }
    void TearDown() override { gActiveScore = m_saved; }

    CScore m_score;
    CScore* m_saved = nullptr;
    CGraphicViewContainer m_view;
    CDataLane& m_lane = m_view.m_graphicData.m_dataLane;
};

TEST_F (LaneValuesTest, StrokesGiveValuesOnlyWhereTheyWereDrawn)
{
    auto& info = m_view.m_info;
    struct Case
    {
        const char* name;
        int shape;
        std::vector<juce::Point<int>> points;
        juce::Rectangle<int> band;
        int x;
        bool covered;
        int y; // where the value is read, when covered
    };
    const Case cases[] = {
        { "free form left of its first point", 0, { { 10, 50 }, { 30, 70 } }, {}, 9, false, 0 },
        { "free form right of its last point", 0, { { 10, 50 }, { 30, 70 } }, {}, 31, false, 0 },
        { "free form between its points", 0, { { 10, 50 }, { 30, 70 } }, {}, 20, true, 60 },
        { "a one-point straight line", 1, { { 15, 40 } }, {}, 15, true, 40 },
        { "random over a band of no height", 3, {}, { 10, 30, 20, 0 }, 20, true, 30 },
        { "random outside its band", 3, {}, { 10, 30, 20, 0 }, 31, false, 0 },
    };
    for (const auto& c : cases)
    {
        info.m_lineShape = c.shape;
        m_lane.m_points = c.points;
        m_lane.m_rubberRect = c.band;
        int value = -1;
        EXPECT_EQ (m_lane.ValueAlongStroke (c.x, value), c.covered) << c.name;
        if (c.covered)
            EXPECT_EQ (value, (int) m_lane.ValueAtY (c.y)) << c.name;
        else
            EXPECT_EQ (value, -1) << c.name;
    }
}

TEST_F (LaneValuesTest, TempoSitsOnTheRangeAndDegenerateScalesGiveTheBottom)
{
    auto& info = m_view.m_info;
    info.m_dataType = 4;
    CTempo tempo (12000, 3, false);
    EXPECT_EQ (m_lane.ItemValueToY (&tempo), 64) << "120 in 60..180 is mid-lane";
    info.m_tempoMin = info.m_tempoMax = 100;
    EXPECT_EQ (m_lane.ItemValueToY (&tempo), 128) << "a range of no width";
    info.m_tempoMin = 60;
    info.m_tempoMax = 180;
    m_lane.setBounds (0, 0, 600, 3);
    EXPECT_EQ (m_lane.ItemValueToY (&tempo), 0) << "a lane of no height";
    int value = 5;
    info.m_lineShape = 1;
    m_lane.m_points = { { 10, 0 }, { 20, 0 } };
    ASSERT_TRUE (m_lane.ValueAlongStroke (15, value));
    EXPECT_EQ (value, 0);
}

TEST_F (LaneValuesTest, EightControllersOfAMeasureGoIntoAControllerSubmenu)
{
    CTrkBar* tb = m_score.GetTrkBar (0, 0);
    tb->LinkChain();
    const int controllers[] = { 1, 7, 10, 11, 64, 91, 93, 74 };
    int clock = 0;
    for (int c : controllers)
    {
        CData d;
        d.IBarItem (0, clock, 0);
        d.SetData (c, 64);
        tb->InsertItem (&d, true);
        clock += 100;
    }
    std::vector<std::pair<int, juce::String>> sub;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == "Controller")
                for (juce::PopupMenu::MenuItemIterator in (*it.getItem().subMenu); in.next();)
                    sub.push_back ({ in.getItem().itemID, in.getItem().text });
        return TModalAnswer { 92 }; // controller 91
    });
    m_view.m_info.ShowLaneMenu (0, 0);
    const int sorted[] = { 1, 7, 10, 11, 64, 74, 91, 93 };
    ASSERT_EQ (sub.size(), 8u);
    for (size_t i = 0; i < sub.size(); ++i)
    {
        EXPECT_EQ (sub[i].first, sorted[i] + 1);
        EXPECT_TRUE (sub[i].second.startsWith (juce::String (sorted[i]).paddedLeft ('0', 3) + " - ")) << sub[i].second;
    }
    EXPECT_EQ (m_view.m_info.m_dataType, 1);
    EXPECT_EQ (m_view.m_info.m_controller, 91);
}
} // namespace

namespace
{
// The raw bytes reaching one MIDI output.
class CLaneCapture : public CMidiOutputSink
{
public:
    void Send (int, int, const juce::MidiMessage& m) override
    {
        messages.push_back ({ m.getRawData(), m.getRawData() + m.getRawDataSize() });
    }
    std::vector<std::vector<juce::uint8>> messages;
};

// A fake hub and an engine whose MIDI output 4 is captured, the score's first track playing
// on it, for the life of the object (the globals put back after).
struct TLaneOutput
{
    explicit TLaneOutput (CScore& score)
    {
        engine.SetMidiOutput (4, std::unique_ptr<CMidiOutputSink> (capture));
        CTrack* track = score.GetTrack (0);
        track->SetDeviceId (2);
        track->m_voices[0].channel = 0;
    }
    ~TLaneOutput()
    {
        engine.SetMidiOutput (4, nullptr);
        gCurMidi = savedHub;
        gAudioEngine = savedEngine;
    }
    // What was sent since the last call.
    std::vector<std::vector<juce::uint8>> Sent()
    {
        auto m = capture->messages;
        capture->messages.clear();
        return m;
    }

    CAudioEngine* savedEngine = gAudioEngine;
    CMidi* savedHub = gCurMidi;
    CAudioEngine engine;
    CMidi hub;
    CLaneCapture* capture = new CLaneCapture();
};

// A raw note of one head in the first track's measure `bar`.
CRawNote* AddRawNote (CScore& score, int bar, int clock, int pitch, int clocks)
{
    CTrkBar* tb = score.GetTrkBar (0, bar);
    tb->LinkChain();
    auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, clock));
    n->IBarItem (0, clock, 0);
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (6);
    n->m_numParts = 1;
    n->GetHead (0)->pitch = (uint8_t) pitch;
    n->GetHead (0)->onVelocity = 90;
    n->GetHead (0)->clocks = (uint16_t) clocks;
    return n;
}

// A 30-clock note sounds while the audition line travels 60 clocks from its start: the line
// entering it plays it once, moving inside the 60 clocks sends nothing, leaving them ends it.
TEST_F (LaneValuesTest, ANoteUnder60ClocksSoundsFor60ClocksOfTheLinesTravel)
{
    TLaneOutput out (m_score);
    AddRawNote (m_score, 0, 0, 64, 30);
    m_score.Recalc();
    LayoutLinearBars (200.0f); // a clock a pixel, from x 2
    const auto x = [] (int clock) { return 2 + clock; };

    m_lane.Audition (CGraphicLane::kNoX, x (10));
    const auto on = out.Sent();
    ASSERT_EQ (on.size(), 1u);
    EXPECT_EQ (on[0], (std::vector<juce::uint8> { 0x90, 64, 90 }));
    m_lane.Audition (x (10), x (50)); // past the note's 30 clocks, inside its 60
    EXPECT_TRUE (out.Sent().empty());
    m_lane.Audition (x (50), x (70));
    const auto off = out.Sent();
    ASSERT_EQ (off.size(), 1u);
    EXPECT_TRUE ((off[0][0] & 0xf0) == 0x80 || off[0][2] == 0) << "a note-off";
    EXPECT_EQ (off[0][1], 64);
}

} // namespace

namespace
{
// The piano roll of a view over a one-track score at the zoom a view has without the main view
// (20: ten clocks a pixel, from x 2): one 300-clock note of pitch 60 at clock 1000 of the first
// measure, 30 pixels wide from x 102.
class PianoNoteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (m_score.SetupNewScore (1, 2, true));
        m_saved = gActiveScore;
        gActiveScore = &m_score;
        m_lane.setBounds (0, 0, 4000, 128 * 14);
        AddRawNote (m_score, 0, 1000, 60, 300);
        m_score.Recalc();
        m_score.SetCurrent (0, 0, 0, 0);
        ASSERT_EQ (GetLinearZoom(), 20);
        LayoutLinearBars ((float) GetLinearZoom());
    }
    void TearDown() override { gActiveScore = m_saved; }

    CRawNote* Note()
    {
        CTrkBar* tb = m_score.GetTrkBar (0, 0);
        tb->LinkChain();
        CScoreItem* it = nullptr;
        return tb->GetNextAnyNote (it) ? static_cast<CRawNote*> (it) : nullptr;
    }
    // A point `into` pixels into the note's row from its start.
    static juce::Point<int> Into (int into) { return { 102 + into, (127 - 60) * 14 + 7 }; }
    // An event 40 ms after the last, of a press made at `down` (at m_pressTime).
    juce::MouseEvent At (juce::Point<int> p, juce::ModifierKeys mods, juce::Point<int> down)
    {
        m_time += 40;
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &m_lane, &m_lane, juce::Time (m_time), down.toFloat(), juce::Time (m_pressTime), 1,
                                 false);
    }
    // Pressed `into` pixels into the note, moved by dx one pixel at a time, released.
    void DragBy (int into, int dx)
    {
        const auto from = Into (into);
        const auto held = juce::ModifierKeys::leftButtonModifier;
        m_pressTime = m_time + 40;
        m_lane.mouseDown (At (from, held, from));
        for (int i = 1; i <= std::abs (dx); ++i)
            m_lane.mouseDrag (At (from + juce::Point<int> (dx < 0 ? -i : i, 0), held, from));
        m_lane.mouseUp (At (from + juce::Point<int> (dx, 0), {}, from));
    }

    CScore m_score;
    CScore* m_saved = nullptr;
    CGraphicViewContainer m_view;
    CPianoLane& m_lane = m_view.m_graphicData.m_pianoLane;
    juce::int64 m_time = juce::Time::currentTimeMillis(), m_pressTime = 0;
};

// A note is picked by its start third, its body (the pitch) or its end third; one shorter than
// 4 pixels is drawn and picked 4 pixels wide.
TEST_F (PianoNoteTest, ANoteIsPickedByItsStartBodyOrEndThird)
{
    enum { kNone, kStart, kBody, kEnd };
    struct Case { int clocks, into, kind; };
    const Case cases[] = { { 300, 0, kStart }, { 300, 10, kStart }, { 300, 11, kBody }, { 300, 19, kBody },
                           { 300, 20, kEnd },  { 300, 29, kEnd },   { 300, 30, kNone },  { 300, -1, kNone },
                           { 1, 0, kStart },   { 1, 3, kEnd },      { 1, 4, kNone } };
    for (const auto& c : cases)
    {
        Note()->GetHead (0)->clocks = (uint16_t) c.clocks;
        CBarItem* hit = m_lane.HitTest (Into (c.into));
        const int kind = hit == nullptr            ? kNone
                         : m_lane.m_bMoveStart     ? kStart
                         : m_lane.m_bMoveEnd       ? kEnd
                         : m_lane.m_bDragPitch     ? kBody
                                                   : -1;
        EXPECT_EQ (kind, c.kind) << c.clocks << " clocks, " << c.into << " px in";
    }
}

// Dragging a note's end: it follows the pointer, never shorter than 10 clocks; a head tied
// to the next keeps its length.
TEST_F (PianoNoteTest, AnEndDraggedBeforeTheStartLeavesTenClocksAndATiedHeadKeepsItsLength)
{
    const int steps = m_score.GetUndoCount();
    DragBy (25, 6); // 60 clocks
    EXPECT_EQ (Note()->GetHead (0)->clocks, 360);
    EXPECT_EQ (Note()->GetHeadClock (0), 1000) << "the start stays";
    DragBy (30, -60); // the end, 6 px before it, dragged 600 clocks left: past the start
    EXPECT_EQ (Note()->GetHead (0)->clocks, 10);
    EXPECT_EQ (Note()->GetHeadClock (0), 1000);
    EXPECT_EQ (m_score.GetUndoCount(), steps + 2) << "one step a drag";

    Note()->GetHead (0)->clocks = 300;
    Note()->GetHead (0)->Set (CHead::kTieOut, true);
    DragBy (25, 8);
    EXPECT_EQ (Note()->GetHead (0)->clocks, 300);
}
} // namespace

namespace
{
// A press on the keys column sounds its key at velocity 100; a drag sounds every key it
// reaches once, each silenced as the next sounds; the release silences the last.
TEST_F (LaneValuesTest, ADragOverTheKeysSoundsEachKeyOnceAndTheReleaseEndsTheLast)
{
    TLaneOutput out (m_score);
    CGraphicPianoKeys& keys = m_view.m_info.m_keys;
    keys.setBounds (0, 0, 40, 128 * 14);
    ASSERT_EQ (keys.KeyAtY ((127 - 60) * 14 + 7), 60);
    const auto at = [&keys] (int y, juce::ModifierKeys mods) {
        const juce::Point<float> p (20.0f, (float) y);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &keys, &keys, now, p, now, 1, false);
    };
    const auto held = juce::ModifierKeys::leftButtonModifier;
    // from the middle of key 60 up over 61 and 62, a few pixels a move
    int y = (127 - 60) * 14 + 7;
    keys.mouseDown (at (y, held));
    for (int i = 0; i < 10; ++i)
        keys.mouseDrag (at (y -= 3, held));
    ASSERT_EQ (keys.KeyAtY (y), 62);
    const auto during = out.Sent();
    keys.mouseUp (at (y, {}));
    const auto after = out.Sent();

    const auto isOn = [] (const std::vector<juce::uint8>& m) { return (m[0] & 0xf0) == 0x90 && m[2] > 0; };
    std::vector<int> onKeys, offKeys;
    for (const auto& m : during)
    {
        ASSERT_EQ (m.size(), 3u);
        if (isOn (m))
        {
            onKeys.push_back (m[1]);
            EXPECT_EQ (m[2], 100);
        }
        else
            offKeys.push_back (m[1]);
    }
    EXPECT_EQ (onKeys, (std::vector<int> { 60, 61, 62 }));
    EXPECT_EQ (offKeys, (std::vector<int> { 60, 61 }));
    ASSERT_EQ (after.size(), 1u) << "one note-off at the release";
    EXPECT_FALSE (isOn (after[0]));
    EXPECT_EQ (after[0][1], 62);
}
} // namespace
