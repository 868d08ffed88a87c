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

// A 30-clock note sounds while the audition line travels 60 clocks from its start: the line
// entering it plays it once, moving inside the 60 clocks sends nothing, leaving them ends it.
TEST_F (LaneValuesTest, ANoteUnder60ClocksSoundsFor60ClocksOfTheLinesTravel)
{
    CAudioEngine* savedEngine = gAudioEngine;
    CMidi* savedHub = gCurMidi;
    {
        CAudioEngine engine;
        CMidi hub;
        auto* capture = new CLaneCapture();
        engine.SetMidiOutput (4, std::unique_ptr<CMidiOutputSink> (capture));
        CTrack* track = m_score.GetTrack (0);
        track->SetDeviceId (2);
        track->m_voices[0].channel = 0;
        CTrkBar* tb = m_score.GetTrkBar (0, 0);
        tb->LinkChain();
        auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, 0));
        n->IBarItem (0, 0, 0);
        std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
        n->SetNoteIndex (6);
        n->m_numParts = 1;
        n->GetHead (0)->pitch = 64;
        n->GetHead (0)->onVelocity = 90;
        n->GetHead (0)->clocks = 30;
        m_score.Recalc();
        LayoutLinearBars (200.0f); // a clock a pixel, from x 2
        const auto x = [] (int clock) { return 2 + clock; };
        const auto sent = [&] { auto m = capture->messages; capture->messages.clear(); return m; };

        m_lane.Audition (CGraphicLane::kNoX, x (10));
        const auto on = sent();
        ASSERT_EQ (on.size(), 1u);
        EXPECT_EQ (on[0], (std::vector<juce::uint8> { 0x90, 64, 90 }));
        m_lane.Audition (x (10), x (50)); // past the note's 30 clocks, inside its 60
        EXPECT_TRUE (sent().empty());
        m_lane.Audition (x (50), x (70));
        const auto off = sent();
        ASSERT_EQ (off.size(), 1u);
        EXPECT_TRUE ((off[0][0] & 0xf0) == 0x80 || off[0][2] == 0) << "a note-off";
        EXPECT_EQ (off[0][1], 64);
        engine.SetMidiOutput (4, nullptr);
    }
    gCurMidi = savedHub;
    gAudioEngine = savedEngine;
}
} // namespace
