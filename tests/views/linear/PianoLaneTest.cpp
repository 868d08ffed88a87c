// The piano roll's pitch scale, the lanes' data values and the lane menu, and the data lane's
// scales, ramps, strokes and value drags fed with its own mouse handlers, on a graphic view
// built on its own.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "audio/CAudioEngine.h"
#include "audio/CMidiOutputSink.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "items/CTie.h"
#include "../../score/LayoutItems.h"
#include "playback/CMidi.h"
#include "score/CTrack.h"
#include "tasks/CTaskRunner.h"
#include "views/linear/LinearBars.h"
#include "platform/CModalSeam.h"
#include "score/CData.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "views/CGraphicViewContainer.h"
#include "app/Flags.h"
#include "items/CDynamic.h"
#include "items/CHairpin.h"
#include "score/CBar.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "views/linear/CPianoLane.h"
#include "views/linear/CGraphicPianoKeys.h"
#include "views/linear/CGraphicInfo.h"
#include "items/CHead.h"
#include "items/CSlur.h"
#include "app/TPreferences.h"
#include "support/DrawingFixture.h"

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
    // the names follow the preferences: German names with B as H
    const int savedStyle = gPrefs.m_noteNameType;
    gPrefs.m_noteNameType = 1;
    EXPECT_EQ (lane.GetValueLabel ((127 - 71) * 14), "H3");
    gPrefs.m_noteNameType = savedStyle;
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
        ASSERT_TRUE (m_score.SetupNewScore (ProgramLayoutContext (&m_score), 1, 2, true));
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
    EXPECT_EQ (value, 60) << "the bottom of the tempo range";
}

TEST_F (LaneValuesTest, EightControllersOfAMeasureGoIntoAControllerSubmenu)
{
    CTrkBar* tb = m_score.GetTrkBar (0, 0);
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
    m_score.Recalc (ProgramLayoutContext (&m_score));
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

// A quarter note tied over the bar line sounds as one: the line entering its first note plays it once,
// crossing into the tied note sends nothing, and only leaving the last tied note ends it.
TEST_F (LaneValuesTest, ATiedNoteEndsWhenTheLineLeavesItsLastTie)
{
    TLaneOutput out (m_score);
    for (int bar : { 0, 1 })
    {
        const int clock = bar == 0 ? 1440 : 0;
        CRawNote* n = AddLayoutNote (m_score.GetTrkBar (0, bar), 0, clock, clock * 1024 / 1920, 0, 64);
        n->GetHead (0)->clocks = 480;
        n->GetHead (0)->onVelocity = 90;
    }
    m_score.Recalc (ProgramLayoutContext (&m_score));
    const auto noteOf = [&] (int bar) {
        CTrkBar* tb = m_score.GetTrkBar (0, bar);
        CScoreItem* it = nullptr;
        return tb->GetNextAnyNote (it) ? static_cast<CRawNote*> (it) : nullptr;
    };
    {
        CRawNote *from = noteOf (0), *to = noteOf (1);
        ASSERT_TRUE (from != nullptr && to != nullptr);
        const int clock = from->m_clock, slot = from->m_slot, endSlot = to->m_slot, sPos = from->GetHead (0)->sPos;
        from->GetHead (0)->Set (CHead::kTieOut, true);
        to->GetHead (0)->Set (CHead::kTieIn, true);
        auto* tie = static_cast<CTie*> (m_score.GetTrkBar (0, 0)->CreateItem (TIE_OBJ, clock, true));
        tie->FillIn (0, 0, clock, slot, endSlot, sPos, 0, true, true, false);
        tie->m_endBar = 1;
        tie->SetPitch (64);
    }
    int part = 0;
    ASSERT_NE (m_score.GetTrkBar (0, 0)->GetTiedNoteAfter (noteOf (0), &part), nullptr) << "the tie links the notes";
    LayoutLinearBars (200.0f); // a clock a pixel, from x 2; measure 2 starts at clock 1920
    const auto x = [] (int clock) { return 2 + clock; };

    m_lane.Audition (CGraphicLane::kNoX, x (1500));
    const auto on = out.Sent();
    ASSERT_EQ (on.size(), 1u);
    EXPECT_EQ (on[0], (std::vector<juce::uint8> { 0x90, 64, 90 }));
    m_lane.Audition (x (1500), x (1930)); // over the bar line into the tied note
    m_lane.Audition (x (1930), x (2390));
    EXPECT_TRUE (out.Sent().empty()) << "the tied note neither ends nor sounds again";
    m_lane.Audition (x (2390), x (2410)); // past the tied note's end at 1920 + 480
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
        ASSERT_TRUE (m_score.SetupNewScore (ProgramLayoutContext (&m_score), 1, 2, true));
        m_saved = gActiveScore;
        gActiveScore = &m_score;
        m_lane.setBounds (0, 0, 4000, 128 * 14);
        AddRawNote (m_score, 0, 1000, 60, 300);
        m_score.Recalc (ProgramLayoutContext (&m_score));
        m_score.SetCurrent (0, 0, 0, 0);
        ASSERT_EQ (GetLinearZoom(), 20);
        LayoutLinearBars ((float) GetLinearZoom());
    }
    void TearDown() override { gActiveScore = m_saved; }

    CRawNote* Note()
    {
        CTrkBar* tb = m_score.GetTrkBar (0, 0);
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

// A double click on a key selects every head of its pitch in the current track, replacing the
// selection, or adding to it with Control (Ctrl and Alt).
TEST_F (PianoNoteTest, ADoubleClickOnAKeySelectsItsNotesInEveryMeasure)
{
    AddRawNote (m_score, 1, 0, 60, 300);
    AddRawNote (m_score, 0, 0, 62, 300);
    m_score.Recalc (ProgramLayoutContext (&m_score));
    // items live in their measure's storage: looked up after every insertion
    const auto selected = [this] (int bar, int pitch) {
        CTrkBar* tb = m_score.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
            if (static_cast<CRawNote*> (it)->GetHead (0)->pitch == pitch)
                return static_cast<CRawNote*> (it)->GetHead (0)->IsSelected();
        ADD_FAILURE() << "no note of pitch " << pitch << " in measure " << bar;
        return false;
    };
    CGraphicPianoKeys& keys = m_view.m_info.m_keys;
    keys.setBounds (0, 0, 80, 128 * 14);
    const auto click = [&keys] (int key, juce::ModifierKeys mods, int clicks) {
        const juce::Point<float> p (20.0f, (float) ((127 - key) * 14 + 7));
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &keys, &keys, now, p, now, clicks, false);
    };
    CTrkBar* first = m_score.GetTrkBar (0, 0);
    CScoreItem* other = nullptr;
    ASSERT_TRUE (first->GetNextAnyNote (other));
    m_score.GetSelection()->AddItem (other, 0, first, nullptr);
    ASSERT_TRUE (selected (0, 62));

    keys.mouseDown (click (60, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE (selected (0, 60));
    EXPECT_TRUE (selected (1, 60)) << "the next measure's too";
    EXPECT_FALSE (selected (0, 62)) << "the selection was replaced";
    EXPECT_EQ (keys.m_soundingKey, -1);

    const juce::ModifierKeys control (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier
                                      | juce::ModifierKeys::altModifier);
    keys.mouseDown (click (62, control, 2));
    EXPECT_TRUE (selected (0, 62));
    EXPECT_TRUE (selected (0, 60)) << "Control adds to the selection";
    EXPECT_TRUE (selected (1, 60));
}

// The wheel over the keys and a drag past their edge scroll the piano roll, and the keys with it.
TEST_F (PianoNoteTest, TheWheelAndADragPastTheEdgeOfTheKeysScrollThePianoRoll)
{
    m_view.setBounds (0, 0, 1200, 700);
    m_view.m_info.m_bPianoRoll = true;
    m_view.m_graphicData.setSize (1000, 600); // the lanes' width follows the measures in the program
    auto& port = m_view.m_graphicData.m_pianoViewport;
    ASSERT_GT (port.getHeight(), 0);
    ASSERT_LT (port.getHeight(), 128 * 14);
    CGraphicPianoKeys& keys = m_view.m_info.m_keys;
    port.setViewPosition (0, 700);
    const int start = port.getViewPositionY();
    ASSERT_GT (start, 100);
    const auto at = [&keys] (int y, juce::ModifierKeys mods) {
        const juce::Point<float> p (20.0f, (float) y);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &keys, &keys, now, p, now, 1, false);
    };
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    keys.mouseWheelMove (at (50, {}), wheel);
    const int wheeled = port.getViewPositionY();
    EXPECT_GT (wheeled, start) << "down the roll";
    EXPECT_EQ (keys.GetOffsetY(), wheeled);

    const auto held = juce::ModifierKeys::leftButtonModifier;
    keys.mouseDown (at (50, held));
    keys.mouseDrag (at (-20, held)); // above the column's top
    keys.mouseUp (at (-20, {}));
    EXPECT_LT (port.getViewPositionY(), wheeled) << "up toward the mouse";
    EXPECT_GE (port.getViewPositionY(), wheeled - 50) << "at most 50 pixels a step";
}
} // namespace

namespace
{
// The staff lane over a one-track score: notes on their staff positions, painted whole.
class StaffLanePaintTest : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        ASSERT_TRUE (m_score.SetupNewScore (ProgramLayoutContext (&m_score), 1, 2, true));
        m_saved = gActiveScore;
        gActiveScore = &m_score;
        m_lane.setBounds (0, 0, 600, 200);
        m_score.SetCurrent (0, 0, 0, 0);
        LayoutLinearBars ((float) GetLinearZoom());
    }
    void TearDown() override
    {
        gActiveScore = m_saved;
        DrawingFixture::TearDown();
    }

    // A one-head note at the clock, on staff position sPos, with an accidental shown or none.
    void AddHead (int clock, int sPos, int accidental)
    {
        CHead* h = AddRawNote (m_score, 0, clock, 60, 480)->GetHead (0);
        h->sPos = (int8_t) sPos;
        h->SetAccidental (accidental);
        h->Set (CHead::kShowAcc, accidental != 0);
    }
    // The lane painted from x `from` on (the rest clipped away), written as a picture.
    juce::Image Paint (const char* picture, int from = 0)
    {
        juce::Image image (juce::Image::ARGB, m_lane.getWidth(), m_lane.getHeight(), true);
        {
            juce::Graphics g (image);
            g.reduceClipRegion (from, 0, m_lane.getWidth() - from, m_lane.getHeight());
            m_lane.paint (g);
        }
        juce::PNGImageFormat png;
        const juce::File f = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile (picture);
        f.deleteFile();
        juce::FileOutputStream out (f);
        png.writeImageToStream (image, out);
        return image;
    }
    static bool Background (juce::Colour c) { return c.getARGB() == 0xffd3d3d3u; }

    CScore m_score;
    CScore* m_saved = nullptr;
    CGraphicViewContainer m_view;
    CStaffLane& m_lane = m_view.m_graphicData.m_staffLane;
};

// A drum staff of one line shows that line alone, and its heads as diamonds while "Diamond note
// heads" is on.
TEST_F (StaffLanePaintTest, ADrumStaffShowsItsOwnLinesAndDiamondHeads)
{
    CTrack* track = m_score.GetTrack (0);
    track->m_trackType = CTrack::kPercussion;
    track->m_lineMap = 1u << 8; // the middle line
    m_view.m_info.m_diamondHeadsBox.setToggleState (true, juce::dontSendNotification);
    AddHead (0, 0, 0);
    const juce::Image image = Paint ("staff-lane-drums.png");
    const int n = m_view.m_info.m_staffSpace, mid = m_lane.m_staffY[0];
    ASSERT_GT (n, 4);
    const int x = 500; // clear of the head and of the grid's measure lines
    EXPECT_FALSE (Background (image.getPixelAt (x, mid))) << "the middle line";
    for (int line : { -2, -1, 1, 2 })
        EXPECT_TRUE (Background (image.getPixelAt (x, mid + line * n))) << "no line " << line;

    // the head at x 2 (clock 0): a diamond's corners leave the rounded bar's corner region empty
    const int headX = (int) LinearClockToX (*m_score.GetBar (0), 0);
    const int hh = n / 2 + 1, top = mid - hh / 2;
    EXPECT_FALSE (Background (image.getPixelAt (headX + n / 2 - 1, mid))) << "the diamond's middle";
    EXPECT_TRUE (Background (image.getPixelAt (headX + 3 * n / 2, top + 1))) << "where a bar would stand";
}

// A shown accidental is the music font's sign at the staff's size, left of its head.
TEST_F (StaffLanePaintTest, AnAccidentalIsDrawnBesideItsHead)
{
    AddHead (960, 0, 1);
    const juce::Image with = Paint ("staff-lane-accidental.png");
    CScoreItem* it = nullptr;
    ASSERT_TRUE (m_score.GetTrkBar (0, 0)->GetNextAnyNote (it));
    static_cast<CRawNote*> (it)->GetHead (0)->Set (CHead::kShowAcc, false);
    const juce::Image without = Paint ("staff-lane-no-accidental.png");
    const int n = m_view.m_info.m_staffSpace;
    const int headX = (int) LinearClockToX (*m_score.GetBar (0), 960);
    // the pixels the sign changes
    int top = with.getHeight(), bottom = -1, left = with.getWidth(), right = -1;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
                left = std::min (left, x);
                right = std::max (right, x);
            }
    ASSERT_GE (bottom, top) << "a sign is drawn";
    EXPECT_GE (bottom - top, 3 * n / 2) << "a sharp in the music font spans about two spaces of its staff";
    EXPECT_LT (right, headX) << "and ends before the head";
    EXPECT_GT (left, headX - 3 * n);
}

// A notated note under a slur shows how long it sounds: notePct of the way to the next note,
// also when the slur starts in a measure left of the part painted.
TEST_F (StaffLanePaintTest, ASlurredNoteShowsItsSoundedLength)
{
    // measure 1: a slur from slot 0 over two notes; measure 2: its second note 480 clocks on
    CTrkBar* first = m_score.GetTrkBar (0, 0);
    CTrkBar* second = m_score.GetTrkBar (0, 1);
    AddLayoutNote (first, 0, 1440, 3, 0, 71)->GetHead (0)->clocks = 120;
    CRawNote* held = AddLayoutNote (second, 0, 0, 0, 0, 71);
    held->GetHead (0)->clocks = 120;
    AddLayoutNote (second, 0, 480, 1, 0, 71)->GetHead (0)->clocks = 120;
    auto* slur = static_cast<CSlur*> (first->CreateItem (SLUR_OBJ, 1440, true));
    slur->IBarItem (0, 1440, 3);
    slur->SetEnd (1, 2, 0);
    slur->m_notePct = 80;
    LayoutLinearBars ((float) GetLinearZoom());
    const int x0 = (int) LinearClockToX (*m_score.GetBar (1), 0);
    // the measure of the slur's start lies left of what is painted
    const juce::Image slurred = Paint ("staff-lane-slurred.png", x0);
    slur->m_notePct = 0;
    const juce::Image plain = Paint ("staff-lane-unslurred.png", x0);
    const float perClock = m_lane.m_pixelsPerClock;
    const int headEnd = x0 + (int) (120.0f * perClock), soundedEnd = x0 + (int) (384.0f * perClock);
    const int nextNote = x0 + (int) (480.0f * perClock);
    const auto changedRight = [&] (int from, int to) {
        int right = -1;
        for (int y = 0; y < slurred.getHeight(); ++y)
            for (int x = from; x < to; ++x)
                if (slurred.getPixelAt (x, y) != plain.getPixelAt (x, y))
                    right = std::max (right, x);
        return right;
    };
    const int firstRight = changedRight (x0, nextNote - 1);
    EXPECT_GT (firstRight, headEnd + 2) << "an outline past the head";
    EXPECT_LE (firstRight, soundedEnd + 1) << "as long as 80 % of the 480 clocks to the next note";
    EXPECT_GT (changedRight (nextNote, slurred.getWidth()), nextNote + (int) (120.0f * perClock) + 2)
        << "the slur's last note too";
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

namespace
{
class DataLaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (m_score.SetupNewScore (ProgramLayoutContext (&m_score), 1, 2, true));
        m_saved = gActiveScore;
        gActiveScore = &m_score;
        m_lane.setBounds (0, 0, 800, 131); // bottom 128, top 0: a value a pixel
        LayoutLinearBars (20.0f);          // 10 clocks a pixel, measures at x 2 and 194
    }
    void TearDown() override
    {
        for (int f : { (int) kFlagShift, (int) kFlagOption, (int) kFlagCommand, (int) kFlagControl, (int) kFlagSaving, (int) kFlagSeqRunning })
            gFlags[f] = 0;
        gActiveScore = m_saved;
    }

    // An event 50 ms after the last one, carrying the time of the press.
    juce::MouseEvent Event (juce::Point<int> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        m_ms += 50;
        return juce::MouseEvent (source, p.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &m_lane, &m_lane,
                                 juce::Time (m_ms), m_press.toFloat(), juce::Time (m_pressMs), clicks, false);
    }
    void Press (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        m_press = p;
        m_pressMs = m_ms + 50;
        m_lane.mouseDown (Event (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
    }
    // A press at `from`, drag steps to each point, and the release at the last.
    void Gesture (juce::Point<int> from, std::vector<juce::Point<int>> steps, juce::ModifierKeys mods = {})
    {
        Press (from, mods);
        for (auto p : steps)
            m_lane.mouseDrag (Event (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        m_lane.mouseUp (Event (steps.empty() ? from : steps.back(), mods));
    }
    CRawNote* AddNote (int bar, int clock, int velocity)
    {
        CTrkBar* tb = m_score.GetTrkBar (0, bar);
        auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, clock));
        n->IBarItem (0, clock, 0);
        std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
        n->SetNoteIndex (6);
        n->m_numParts = 1;
        n->GetHead (0)->pitch = 60;
        n->GetHead (0)->onVelocity = (uint8_t) velocity;
        n->GetHead (0)->clocks = 240;
        return n;
    }
    void AddController (int bar, int clock, int controller, int value)
    {
        CData d;
        d.IBarItem (0, clock, 0);
        d.SetData (controller, value);
        CTrkBar* tb = m_score.GetTrkBar (0, bar);
        tb->InsertItem (&d, true);
    }
    // The live items of a status on the track, in measure order.
    std::vector<CBarItem*> Live (int status)
    {
        std::vector<CBarItem*> items;
        for (int b = 0; b < m_score.GetNumBars(); ++b)
        {
            CTrkBar* tb = m_score.GetTrkBar (0, b);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, status);)
                if (! static_cast<CBarItem*> (it)->IsDeleted())
                    items.push_back (static_cast<CBarItem*> (it));
        }
        return items;
    }
    std::vector<CRawNote*> Notes()
    {
        std::vector<CRawNote*> notes;
        CTrkBar* tb = m_score.GetTrkBar (0, 0);
        for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
            notes.push_back (static_cast<CRawNote*> (it));
        return notes;
    }
    void SelectAllNotes()
    {
        for (CRawNote* n : Notes())
        {
            m_score.GetSelection()->AddItem (n, 0, m_score.GetTrkBar (0, 0), nullptr);
            n->GetHead (0)->SetSelected (true);
        }
    }
    int UndoCount() { return m_score.GetUndoCount(); }
    juce::String LastUndo() { return m_score.GetUndoCount() > 0 ? m_score.GetUndoEntry (m_score.GetUndoCount() - 1)->GetName() : juce::String(); }
    static int X (int clock) { return 2 + clock / 10; }

    CScore m_score;
    CScore* m_saved = nullptr;
    CGraphicViewContainer m_view;
    CGraphicInfo& m_info = m_view.m_info;
    CDataLane& m_lane = m_view.m_graphicData.m_dataLane;
    juce::Point<int> m_press;
    juce::int64 m_ms = 1000000, m_pressMs = 1000000;
};

TEST_F (DataLaneTest, ScalesMapTheLaneOntoEachDataTypeWithoutFaultOnTinyLanesOrRanges)
{
    struct Case
    {
        const char* name;
        int type, height, tempoMin, tempoMax, y;
        float value;
    };
    const Case cases[] = {
        { "controller at the bottom", 1, 131, 60, 180, 128, 0.0f },
        { "controller at the top", 1, 131, 60, 180, 0, 127.0f },
        { "pitch bend bottom of a 256 span", 2, 259, 60, 180, 256, -8192.0f },
        { "pitch bend middle", 2, 259, 60, 180, 128, 0.0f },
        { "pitch bend top", 2, 259, 60, 180, 0, 8191.0f },
        { "60 px lane, middle", 1, 63, 60, 180, 30, 64.0f },
        { "60 px lane, top", 1, 63, 60, 180, 0, 127.0f },
        { "2 px lane, bottom", 1, 5, 60, 180, 2, 0.0f },
        { "2 px lane, top", 1, 5, 60, 180, 0, 127.0f },
        { "2 px pitch bend lane, middle", 2, 5, 60, 180, 1, 0.0f },
        { "tempo range of no width", 4, 131, 100, 100, 20, 100.0f },
        { "tempo mid-range", 4, 131, 60, 180, 64, 120.0f },
        { "tempo in tenths", 4, 131, 60, 180, 63, 120.9f },
        { "no height: controller", 1, 3, 60, 180, 0, 0.0f },
        { "no height: pitch bend", 2, 3, 60, 180, 0, -8192.0f },
        { "no height: tempo", 4, 3, 60, 180, 0, 60.0f },
    };
    for (const auto& c : cases)
    {
        m_info.m_dataType = c.type;
        m_info.m_tempoMin = c.tempoMin;
        m_info.m_tempoMax = c.tempoMax;
        m_lane.setBounds (0, 0, 800, c.height);
        EXPECT_NEAR (m_lane.ValueAtY (c.y), c.value, 0.01f) << c.name;
        EXPECT_EQ (m_lane.GetValueLabel (c.y), juce::String ((int) c.value)) << c.name;
    }
    // what a drag sets: velocities stop at 1, data at 0
    m_lane.setBounds (0, 0, 800, 131);
    EXPECT_EQ (m_lane.DraggedValueAtY (128), 1);
    EXPECT_EQ (m_lane.DataValueAtY (128), 0);
    EXPECT_EQ (m_lane.DraggedValueAtY (0), 127);
    m_lane.setBounds (0, 0, 800, 3);
    EXPECT_EQ (m_lane.DraggedValueAtY (0), 1);
}

// Three selected velocities a beat apart; a shift-press on one end's bar dragged to 120.
TEST_F (DataLaneTest, AShiftDragRampsTheSelectedVelocitiesFromTheOppositeEnd)
{
    struct Case
    {
        const char* name;
        int pressClock;
        int expected[3];
    };
    const Case cases[] = {
        { "last quarter", 960, { 60, 90, 120 } },
        { "first quarter", 0, { 120, 110, 100 } },
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 3; ++i)
            AddNote (0, i * 480, 60 + 20 * i);
        SelectAllNotes();
        const int64_t undo = m_score.GetUndoPos();
        Gesture ({ X (c.pressClock) + 1, 127 }, { { X (c.pressClock) + 1, 60 }, { X (c.pressClock) + 1, 8 } }, juce::ModifierKeys::shiftModifier);
        const auto notes = Notes();
        ASSERT_EQ (notes.size(), 3u) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (notes[(size_t) i]->GetHead (0)->onVelocity, c.expected[i]) << c.name << " " << i;
        ASSERT_EQ (m_score.GetUndoPos(), undo + 1) << c.name;
        EXPECT_EQ (m_score.GetUndoEntry ((int) undo)->GetName(), "Drag Note Velocity");
        EXPECT_TRUE (m_lane.m_rampItems.empty());
        CTaskRunner::Undo (m_score);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (Notes()[(size_t) i]->GetHead (0)->onVelocity, 60 + 20 * i) << c.name << " undone";
        m_score.GetSelection()->DeselectAll (gArtist);
        for (CRawNote* n : Notes())
            n->Delete (nullptr);
        m_score.GetTrkBar (0, 0)->PackItems();
    }
}

// Without shift every selected bar moves by the mouse's change; the bottom gives 1, never 0.
TEST_F (DataLaneTest, APlainVelocityDragMovesEverySelectedBarAndStopsAtOne)
{
    AddNote (0, 0, 60);
    AddNote (0, 480, 100);
    SelectAllNotes();
    Gesture ({ X (0) + 1, 120 }, { { X (0) + 1, 78 } }); // 60 -> 50
    EXPECT_EQ (Notes()[0]->GetHead (0)->onVelocity, 50);
    EXPECT_EQ (Notes()[1]->GetHead (0)->onVelocity, 90);
    Gesture ({ X (0) + 1, 120 }, { { X (0) + 1, 200 } });
    EXPECT_EQ (Notes()[0]->GetHead (0)->onVelocity, 1);
    EXPECT_EQ (Notes()[1]->GetHead (0)->onVelocity, 41);
}

TEST_F (DataLaneTest, AStraightLineInsertsOneItemPerValueAndAgainOnASecondStroke)
{
    m_info.m_toolMode = 1;
    m_info.m_lineShape = 1;
    m_info.m_dataType = 1;
    m_info.m_controller = 7;
    const int undo = UndoCount();
    Gesture ({ 10, 64 }, { { 200, 64 }, { 350, 64 } });
    auto items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 1u) << "a level line changes its value once";
    EXPECT_EQ (items[0]->GetCtrlNum(), 7);
    EXPECT_EQ (items[0]->GetValue(), 64);
    EXPECT_EQ (items[0]->GetClock(), 240) << "the first grid step on the line";
    ASSERT_EQ (UndoCount(), undo + 1);
    EXPECT_EQ (LastUndo(), "Insert Data");

    const int firstClock = items[0]->GetClock();
    Gesture ({ 10, 64 }, { { 350, 64 } });
    items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 1u) << "the stroke replaces what lay under it";
    EXPECT_EQ (items[0]->GetValue(), 64);
    EXPECT_EQ (UndoCount(), undo + 2);
    CTaskRunner::Undo (m_score);
    ASSERT_EQ (Live (CONTROLLER_OBJ).size(), 1u);
    EXPECT_EQ (Live (CONTROLLER_OBJ)[0]->GetClock(), firstClock);
}

TEST_F (DataLaneTest, ARisingStrokeInsertsAValueAtEachGridStepWhereItChanges)
{
    m_info.m_toolMode = 1;
    m_info.m_lineShape = 1;
    m_info.m_dataType = 1;
    Gesture ({ 2, 128 }, { { 193, 0 } }); // one measure, bottom to top
    const auto items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 8u) << "eighths across the measure";
    for (size_t i = 1; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i]->GetClock(), (int) i * 240);
        EXPECT_GT (items[i]->GetValue(), items[i - 1]->GetValue());
    }
}

// A Parabola leaves the press level and meets the mouse upright: from the bottom left to the top
// right it stays low through the middle of the measure, where a straight line would be halfway.
TEST_F (DataLaneTest, AParabolaStrokeInsertsValuesAlongItsQuarterEllipse)
{
    m_info.m_toolMode = 1;
    m_info.m_lineShape = 2;
    m_info.m_dataType = 1;
    Gesture ({ 2, 128 }, { { 100, 60 }, { 194, 0 } });
    const auto items = Live (CONTROLLER_OBJ);
    ASSERT_GE (items.size(), 8u);
    int middle = -1;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i > 0)
        {
            EXPECT_GT (items[i]->GetValue(), items[i - 1]->GetValue()) << i;
        }
        if (items[i]->GetClock() == 960)
            middle = items[i]->GetValue();
    }
    EXPECT_NEAR (middle, 17, 2) << "128 x (1 - cos 30) over the middle of the measure";
    EXPECT_EQ (LastUndo(), "Insert Data");
}

// Three selected controller values, a shift-press on the latest dragged to 100: the earliest
// keeps its value and the middle one moves half as far.
TEST_F (DataLaneTest, AShiftDragRampsSelectedControllerValues)
{
    m_info.m_dataType = 1;
    for (int i = 0; i < 3; ++i)
        AddController (0, i * 480, 7, 20 + 20 * i);
    auto items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 3u);
    for (CBarItem* it : items)
        m_score.GetSelection()->AddItem (it, 0, m_score.GetTrkBar (0, 0), nullptr);
    Gesture ({ X (960), 128 - 60 }, { { X (960), 60 }, { X (960), 28 } }, juce::ModifierKeys::shiftModifier);
    items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 3u);
    const int expected[] = { 20, 60, 100 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (items[i]->GetValue(), expected[i]) << i;
        EXPECT_EQ (items[i]->GetClock(), (int) i * 480) << i;
    }
    EXPECT_EQ (LastUndo(), "Drag Data Value");
}

TEST_F (DataLaneTest, APencilClickInsertsOneValueAtItsColumn)
{
    m_info.m_toolMode = 1;
    m_info.m_dataType = 3; // program change
    Gesture ({ 50, 28 }, {});
    const auto items = Live (PATCHCHANGE_OBJ);
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0]->GetClock(), 480);
    EXPECT_EQ (items[0]->GetValue(), 100);
    EXPECT_EQ (LastUndo(), "Insert Data");
}

TEST_F (DataLaneTest, TheEraserRemovesDataButLeavesVelocitiesAlone)
{
    AddNote (0, 0, 60);
    AddController (0, 480, 7, 50);
    AddController (0, 960, 7, 90);
    m_info.m_toolMode = 2;
    const int undo = UndoCount();
    Gesture ({ 2, 0 }, { { 300, 130 } });
    EXPECT_EQ (UndoCount(), undo) << "nothing to erase with Velocity";
    ASSERT_EQ (Notes().size(), 1u);
    EXPECT_EQ (Notes()[0]->GetHead (0)->onVelocity, 60);
    EXPECT_EQ (Live (CONTROLLER_OBJ).size(), 2u);

    m_info.m_dataType = 1;
    Gesture ({ X (480) - 5, 0 }, { { X (480) + 5, 130 } });
    ASSERT_EQ (Live (CONTROLLER_OBJ).size(), 1u) << "only the value under the band";
    EXPECT_EQ (Live (CONTROLLER_OBJ)[0]->GetValue(), 90);
    EXPECT_EQ (LastUndo(), "Erase Data");
}

TEST_F (DataLaneTest, ATempoClickInAPickupLandsWhereItWasDrawn)
{
    CBar* pickup = m_score.GetBar (0);
    pickup->m_flags |= CBar::kPickup;
    pickup->m_actualClocks = 480;
    ASSERT_EQ (pickup->GetPickupOffset(), 1440);
    LayoutLinearBars (20.0f);
    m_info.m_toolMode = 1;
    m_info.m_dataType = 4;
    Gesture ({ 20, 64 }, {});
    std::vector<CTempo*> marks;
    for (CScoreItem* it = nullptr; pickup->GetNextItem (it, TEMPO_OBJ);)
        if (! static_cast<CBarItem*> (it)->IsDeleted() && it->GetClock() != 0)
            marks.push_back (static_cast<CTempo*> (it));
    ASSERT_EQ (marks.size(), 1u);
    EXPECT_EQ (marks[0]->GetClock(), 1620);
    EXPECT_NEAR (LinearClockToX (*pickup, marks[0]->GetClock()), 20.0f, 1.0f);
    EXPECT_EQ (marks[0]->GetValue(), 12000);
}

// With shift a step up or down changes the tempo by half a beat per minute; a step along the
// time axis changes nothing at all.
TEST_F (DataLaneTest, AShiftTempoStepMovesHalfABeatAndASideStepNothing)
{
    m_info.m_dataType = 4;
    CTempo tempo (12000, 3, false);
    tempo.SetClock (480, false);
    auto* mark = static_cast<CTempo*> (m_score.GetBar (0)->AddItem (&tempo));
    ASSERT_NE (mark, nullptr);
    m_score.GetSelection()->AddBarItem (mark, 0, m_score.GetBar (0));
    const int undo = UndoCount();
    const juce::Point<int> at (X (480), 64);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    Press (at, shift);
    ASSERT_EQ (m_lane.m_hitItem, mark);
    m_lane.mouseDrag (Event (at.translated (0, -3), shift.withFlags (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (mark->GetValue(), 12050);
    m_lane.mouseDrag (Event (at.translated (20, -3), shift.withFlags (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (mark->GetValue(), 12050);
    EXPECT_EQ (mark->GetClock(), 480);
    m_lane.mouseDrag (Event (at.translated (20, 0), shift.withFlags (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (mark->GetValue(), 12000);
    m_lane.mouseUp (Event (at.translated (20, 0), shift));
    ASSERT_EQ (UndoCount(), undo + 1);
    EXPECT_EQ (LastUndo(), "Drag Tempo Value");
}

TEST_F (DataLaneTest, ADataPointDroppedOnAnotherOfItsKindReplacesItAtRelease)
{
    m_info.m_dataType = 1;
    AddController (0, 0, 7, 50);
    AddController (0, 0, 10, 20); // another controller at the same clock stays
    AddController (0, 480, 7, 90);
    auto items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 3u);
    CBarItem* moving = items[2];
    m_score.GetSelection()->AddItem (moving, 0, m_score.GetTrkBar (0, 0), nullptr);
    const int y = 128 - 90;
    Gesture ({ X (480), y }, { { X (240), y }, { X (0), y } });
    items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 2u);
    int seven = 0;
    for (CBarItem* it : items)
        if (it->GetCtrlNum() == 7)
        {
            ++seven;
            EXPECT_EQ (it->GetClock(), 0);
            EXPECT_EQ (it->GetValue(), 90);
        }
    EXPECT_EQ (seven, 1);
    EXPECT_EQ (LastUndo(), "Drag Data Value");
    CTaskRunner::Undo (m_score);
    EXPECT_EQ (Live (CONTROLLER_OBJ).size(), 3u);
}

TEST_F (DataLaneTest, AControllerDraggedToTheBottomStopsAtOneAndMovedItemsSnapToTheGrid)
{
    m_info.m_dataType = 1;
    m_info.m_bSnapToGrid = true; // eighths
    AddController (0, 480, 7, 90);
    CBarItem* item = Live (CONTROLLER_OBJ)[0];
    m_score.GetSelection()->AddItem (item, 0, m_score.GetTrkBar (0, 0), nullptr);
    // down to the bottom, and 13 pixels (130 clocks) on: the release puts it on the next eighth
    Gesture ({ X (480), 128 - 90 }, { { X (480) + 13, 140 } });
    const auto items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0]->GetValue(), 1) << "a drag leaves a value at 1 at least";
    EXPECT_EQ (items[0]->GetClock(), 720);
}

TEST_F (DataLaneTest, AControllerDraggedPastTheMeasureEndMovesIntoTheNext)
{
    m_info.m_dataType = 1;
    AddController (0, 1800, 7, 90);
    CBarItem* item = Live (CONTROLLER_OBJ)[0];
    m_score.GetSelection()->AddItem (item, 0, m_score.GetTrkBar (0, 0), nullptr);
    Gesture ({ X (1800), 128 - 90 }, { { X (1800) + 30, 128 - 90 } });
    const auto items = Live (CONTROLLER_OBJ);
    ASSERT_EQ (items.size(), 1u);
    CTrkBar* next = m_score.GetTrkBar (0, 1);
    int inNext = 0;
    for (CScoreItem* it = nullptr; next->GetNextItem (it, CONTROLLER_OBJ);)
        if (! static_cast<CBarItem*> (it)->IsDeleted())
        {
            ++inNext;
            EXPECT_EQ (it->GetClock(), 180);
            EXPECT_TRUE (it->IsSelected());
        }
    EXPECT_EQ (inNext, 1);
}

// A dynamic that plays controller 7 shows as a mark of its value: a sideways drag leaves it, an
// upward one sets the value under the mouse, as "Drag Controller Value".
TEST_F (DataLaneTest, ADynamicsControllerValueFollowsAVerticalDragOnly)
{
    m_info.m_dataType = 1;
    m_info.m_controller = 7;
    CDynamic d;
    d.IBarItem (0, 480, 0);
    d.SetPlayType (1);
    d.SetCtrlNum (7);
    d.SetCtrlValue (64);
    CTrkBar* tb = m_score.GetTrkBar (0, 0);
    tb->InsertItem (&d, true);
    const auto value = [&]
    {
        CScoreItem* it = nullptr;
        return tb->GetNextItem (it, DYNAMIC_OBJ) ? static_cast<CBarItem*> (it)->GetCtrlValue() : -1;
    };
    ASSERT_EQ (value(), 64);
    Gesture ({ X (480), 64 }, { { X (480) + 20, 64 }, { X (480) + 20, 30 } });
    EXPECT_EQ (value(), 64) << "the drag went sideways first";
    Gesture ({ X (480), 64 }, { { X (480), 50 }, { X (480) + 3, 28 } });
    EXPECT_EQ (value(), 100);
    EXPECT_EQ (LastUndo(), "Drag Controller Value");
    Gesture ({ X (480), 28 }, { { X (480), 200 } });
    EXPECT_EQ (value(), 1) << "a controller mark stops at 1";
}

// The hairpin's end point in the velocity lane: a target less than 64 slots after its start
// is refused, one further on taken.
TEST_F (DataLaneTest, AHairpinEndStaysSixtyFourSlotsAfterItsStart)
{
    CHairpin h;
    h.IBarItem (0, 0, 0);
    h.m_endBar = 0;
    h.m_endSlot = 512;
    for (auto& v : h.m_values)
        v = 64;
    CTrkBar* tb = m_score.GetTrkBar (0, 0);
    tb->InsertItem (&h, true);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextItem (it, HAIRPIN_OBJ));
    auto* hairpin = static_cast<CHairpin*> (it);
    ASSERT_EQ (hairpin->GetCtrlNum(), -1) << "a velocity hairpin";
    const juce::Point<int> end (X (960), 64);
    Press (end);
    ASSERT_EQ (m_lane.m_hitItem, hairpin);
    ASSERT_EQ (m_lane.m_hitPart, 6);
    m_lane.mouseDrag (Event ({ X (60), 64 }, juce::ModifierKeys::leftButtonModifier)); // slot 32
    EXPECT_EQ (hairpin->m_endSlot, 512);
    m_lane.mouseDrag (Event ({ X (240), 40 }, juce::ModifierKeys::leftButtonModifier)); // slot 128
    EXPECT_EQ (hairpin->m_endSlot, 128);
    EXPECT_EQ (hairpin->m_values[6], 64) << "a horizontal drag keeps the value";
    m_lane.mouseUp (Event ({ X (240), 40 }));
    EXPECT_EQ (LastUndo(), "Drag Hairpin Value");
}

TEST_F (DataLaneTest, PressesWhileSavingPlayingOrWithoutAScoreChangeNothing)
{
    AddNote (0, 0, 60);
    SelectAllNotes();
    m_info.m_dataType = 0;
    const int undo = UndoCount();
    for (int flag : { (int) kFlagSaving, (int) kFlagSeqRunning })
    {
        gFlags[flag] = 1;
        Gesture ({ X (0) + 1, 120 }, { { X (0) + 1, 10 } });
        gFlags[flag] = 0;
    }
    EXPECT_EQ (Notes()[0]->GetHead (0)->onVelocity, 60);
    EXPECT_EQ (UndoCount(), undo);
    gActiveScore = nullptr;
    m_info.m_toolMode = 1;
    m_info.m_dataType = 1;
    Gesture ({ 10, 64 }, { { 100, 64 } });
    m_lane.SelectRange (0, 100);
    m_lane.EraseRange (0, 100);
    gActiveScore = &m_score;
    EXPECT_TRUE (Live (CONTROLLER_OBJ).empty());
    EXPECT_EQ (UndoCount(), undo);
}

TEST_F (DataLaneTest, TheDataTypeButtonChoosesAnyTypeAndNamedController)
{
    std::vector<int> top, controllers;
    int answer = 0;
    CScopedModalScript script ([&] (const TModalRequest& r)
    {
        top.clear();
        controllers.clear();
        for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
        {
            top.push_back (it.getItem().itemID);
            if (it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator in (*it.getItem().subMenu); in.next();)
                    controllers.push_back (in.getItem().itemID - 1001);
        }
        return TModalAnswer { answer };
    });
    answer = 1011; // controller 10
    m_info.buttonClicked (&m_info.m_dataTypeBtn);
    EXPECT_EQ (m_info.m_dataType, 1);
    EXPECT_EQ (m_info.m_controller, 10);
    EXPECT_EQ (m_info.m_dataTypeBtn.getButtonText(), "Controller");
    EXPECT_EQ (top, (std::vector<int> { 1, 0, 3, 4, 5, 6, 7, 0, 1002, 1003, 1005, 1008, 1009, 1011, 1012, 1065, 0, 20000 }))
        << "the Controller submenu second, then the quick controllers and the Expressions switch";
    EXPECT_NE (std::find (controllers.begin(), controllers.end(), 7), controllers.end());
    EXPECT_EQ (std::find (controllers.begin(), controllers.end(), 3), controllers.end()) << "controller 3 has no name";
    answer = 3;
    m_info.buttonClicked (&m_info.m_dataTypeBtn);
    EXPECT_EQ (m_info.m_dataType, 2);
    EXPECT_EQ (m_info.m_dataTypeBtn.getButtonText(), "Pitch Bend");
    answer = 0;
    m_info.buttonClicked (&m_info.m_dataTypeBtn);
    EXPECT_EQ (m_info.m_dataType, 2) << "a dismissed menu changes nothing";
}

// The lane as painted: a selected velocity bar red, an unselected one in its voice's colour, and
// controller values under a filled curve with the lane's grey above it.
TEST_F (DataLaneTest, BarsAndCurvesArePaintedWhereTheirValuesLie)
{
    const juce::uint32 grey = 0xffd3d3d3;
    AddNote (0, 600, 100);
    CRawNote* selected = AddNote (0, 120, 64); // the last insertion: no later one moves it
    m_score.GetSelection()->AddItem (selected, 0, m_score.GetTrkBar (0, 0), nullptr);
    selected->GetHead (0)->SetSelected (true);
    auto shot = m_lane.createComponentSnapshot (m_lane.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (X (120) + 2, 120).getARGB(), 0xffff0000u) << "the selected bar";
    EXPECT_EQ (shot.getPixelAt (X (120) + 2, 60).getARGB(), grey) << "above its velocity";
    EXPECT_NE (shot.getPixelAt (X (600) + 2, 120).getARGB(), grey) << "the unselected bar";
    EXPECT_NE (shot.getPixelAt (X (600) + 2, 120).getARGB(), 0xffff0000u);

    m_info.m_dataType = 1;
    AddController (0, 120, 7, 64);
    AddController (0, 840, 7, 32);
    shot = m_lane.createComponentSnapshot (m_lane.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (40, 30).getARGB(), grey) << "above the curve";
    EXPECT_NE (shot.getPixelAt (40, 100).getARGB(), grey) << "under the curve";
    EXPECT_EQ (shot.getPixelAt (X (600) + 2, 120).getARGB(), shot.getPixelAt (40, 120).getARGB()) << "no bars for controllers";
    EXPECT_NE (shot.getPixelAt (X (840), 128 - 32).getARGB(), shot.getPixelAt (X (840), 128 - 40).getARGB()) << "the value's dot";
}

TEST (ValueScaleTest, LabelsStepUpTheLaneFromItsBottomValue)
{
    struct Case
    {
        const char* name;
        int type, top, bottom, tempoMin, tempoMax;
        size_t count;
        float step;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        { "pitch bend, 300 px", 2, 0, 300, 60, 180, 17, 18.75f, "-8192", "8191" },
        { "pitch bend, 200 px", 2, 0, 200, 60, 180, 9, 25.0f, "-8192", "8191" },
        { "velocity, 256 px", 0, 10, 266, 60, 180, 14, 20.0f, "0", "130" },
        { "velocity, 128 px", 1, 0, 128, 60, 180, 7, 20.0f, "0", "120" },
        { "tempo 60..180, 240 px", 4, 0, 240, 60, 180, 13, 20.0f, "60", "180" },
        { "tempo range of no width", 4, 0, 240, 100, 100, 0, 0.0f, "", "" },
        { "lane of no height", 0, 50, 50, 60, 180, 0, 0.0f, "", "" },
    };
    for (const auto& c : cases)
    {
        const auto labels = CGraphicInfo::ValueScaleLabels (c.type, c.top, c.bottom, c.tempoMin, c.tempoMax);
        ASSERT_EQ (labels.size(), c.count) << c.name;
        if (labels.empty())
            continue;
        EXPECT_FLOAT_EQ (labels.front().first, (float) c.bottom + 40.0f) << c.name;
        EXPECT_FLOAT_EQ (labels.front().first - labels[1].first, c.step) << c.name;
        EXPECT_EQ (labels.front().second, c.first) << c.name;
        EXPECT_EQ (labels.back().second, c.last) << c.name;
        EXPECT_GE (labels.back().first, (float) c.top + 35.0f) << c.name;
    }
}
} // namespace
