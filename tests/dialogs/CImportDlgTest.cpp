// The MIDI import options dialog: its layout, the analysis that presets each track, the row
// order and clicks on its table through the dialog's own window.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include "controls/CTheme.h"
#include "dialogs/CImportDlg.h"
#include "dialogs/ImportTrackAnalysis.h"
#include "platform/CModalSeam.h"
#include "playback/TImportInfo.h"

namespace
{
// One slot with `notes` notes on channel 1 of which `high` lie at or above pitch 56 and `low`
// at or below 66, the given first program and name.
void SetSlot (TImportInfo& info, int i, const char* name, int program, int notes, int high, int low, int channel = 0)
{
    TImportTrack& t = info.slots[i];
    t.Init (i);
    t.SetName (name);
    t.channel = channel;
    TImportChannel& c = t.channels[channel];
    c.used = 1;
    c.notes = notes;
    c.countHigh = high;
    c.countLow = low;
    c.program = program;
}

class ImportDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_info = std::make_unique<TImportInfo>();
        m_info->format = 1;
        gImportScoreOrder = false;
    }
    void TearDown() override { gImportScoreOrder = false; }

    std::unique_ptr<TImportInfo> m_info;
};
} // namespace

TEST_F (ImportDlgTest, LayoutKeepsTheCheckBoxesClearOfDoneAndCancel)
{
    struct Case { int slots, declared, width, height, tableHeight, tableWidth; };
    const Case cases[] = { { 3, 4, 690, 176, 86, 590 }, { 25, 26, 708, 550, 460, 608 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.slots);
        m_info->slotCount = c.slots;
        m_info->header.numTracks = (int16_t) c.declared;
        for (int i = 0; i < c.slots; ++i)
            SetSlot (*m_info, i, "Track", 0, 4, 4, 0);
        CImportDlg dlg (*m_info);
        dlg.CreateControls();
        EXPECT_EQ (dlg.getWidth(), c.width);
        EXPECT_EQ (dlg.getHeight(), c.height + 6);
        EXPECT_EQ (dlg.m_table.getBounds(), juce::Rectangle<int> (16, 80, c.tableWidth, c.tableHeight));
        EXPECT_EQ (dlg.m_table.getHeader().getNumColumns (true), 9);
        int at = 10;
        for (CCheckBox* box : { &dlg.m_scoreOrder, &dlg.m_hideEmpty, &dlg.m_mapChannels })
        {
            EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (16, at, 200, 16));
            at += 20;
            for (CButton* button : { &dlg.m_doneBtn, &dlg.m_cancelBtn })
                EXPECT_FALSE (button->getBounds().intersects (box->getBounds())) << box->getButtonText();
        }
        EXPECT_FALSE (dlg.m_doneBtn.getBounds().intersects (dlg.m_table.getBounds()));
    }
}

TEST_F (ImportDlgTest, AnalysisChoosesClefSplitAndImportFromProgramRangeAndName)
{
    struct Case { const char* name; int program, notes, high, low, channel; int clef, split; bool pedal, import; };
    const Case cases[] = {
        { "Cello", 42, 20, 2, 20, 0, 1, -1, false, true },       // low range: bass clef
        { "Violin", 40, 20, 20, 5, 0, 0, -1, false, true },      // high range: treble
        { "Left hand", -1, 20, 3, 18, 0, 1, -1, false, true },   // no program: the range decides
        { "Grand PIANO", -1, 20, 10, 10, 0, 0, 60, true, true }, // a piano, in any case, is split at middle C
        { "Track 5", 0, 20, 10, 10, 0, 0, 60, true, true },      // program 0 is a piano too
        { "Right hand", 0, 20, 20, 6, 0, 0, -1, true, true },    // one hand of a piano: one staff in its clef
        { "LH", 0, 20, 1, 20, 0, 1, -1, true, true },
        { "Piano", -1, 20, 19, 3, 0, 0, -1, true, true },        // one note in twenty below: no staff for it
        { "Bass", 33, 20, 20, 0, 0, 1, -1, false, true },        // bass guitars: bass clef whatever the range
        { "Guitar", 25, 20, 0, 20, 0, 0, -1, false, true },      // guitars: treble whatever the range
        { "Drums", -1, 20, 10, 10, 9, 4, -1, false, true },      // channel 10: percussion
        { "Empty", 42, 0, 0, 0, 0, 0, -1, false, false },        // nothing to import
    };
    const int n = (int) std::size (cases);
    m_info->slotCount = n;
    m_info->mapChannelsToStaves = true; // each slot as it stands
    for (int i = 0; i < n; ++i)
        SetSlot (*m_info, i, cases[i].name, cases[i].program, cases[i].notes, cases[i].high, cases[i].low, cases[i].channel);
    // the reader keeps a one-channel slot's record first
    m_info->slots[10].channels[0] = m_info->slots[10].channels[9];
    CImportDlg dlg (*m_info); // analyses the slots, in file order
    dlg.CreateControls();
    const char* const clefTexts[] = { "Treble", "Bass", "Alto", "Tenor", "Perc." };
    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE (cases[i].name);
        const TImportTrack& t = m_info->slots[i];
        ASSERT_EQ (t.GetName(), cases[i].name);
        EXPECT_EQ (t.clef, cases[i].clef);
        EXPECT_EQ (t.split, cases[i].split);
        EXPECT_EQ (t.sustainAsPedal != 0, cases[i].pedal);
        EXPECT_EQ (t.import != 0, cases[i].import);
        EXPECT_EQ (dlg.GetCellText (i, CImportDlg::kColClef), clefTexts[cases[i].clef]);
        EXPECT_EQ (dlg.GetCellText (i, CImportDlg::kColSustain), cases[i].pedal ? "Pedal Mark" : "-");
    }

    // an empty track is imported for its lyrics
    m_info->slots[11].hasLyrics = 1;
    AnalyseTracks (*m_info);
    EXPECT_EQ (m_info->slots[11].import, 1);

    // channel 10 is percussion only in an import of at most 16 tracks
    for (const auto& [tracks, clef] : { std::pair { 16, 4 }, std::pair { 17, 0 } })
    {
        SCOPED_TRACE (tracks);
        auto info = std::make_unique<TImportInfo>();
        info->slotCount = tracks;
        info->mapChannelsToStaves = true;
        for (int i = 0; i < tracks; ++i)
            SetSlot (*info, i, "Flute", 73, 20, 20, 0);
        SetSlot (*info, 0, "Drums", -1, 20, 10, 10, 9);
        info->slots[0].channels[0] = info->slots[0].channels[9];
        AnalyseTracks (*info);
        EXPECT_EQ (info->slots[0].clef, clef);
    }
}

// Without mapping a track is judged by the totals of its channels, and the analysis runs again
// each time "Map Channels to Staves" changes: the totals are made from the statistics as read,
// never counted twice.
TEST_F (ImportDlgTest, WithoutMappingATrackIsJudgedByItsChannelTotalsEveryTime)
{
    m_info->slotCount = 2;
    m_info->mapChannelsToStaves = false;
    // used, highest, lowest, at or above 56, at or below 66, notes, program, volume
    TImportTrack& high = m_info->slots[0];
    high.Init (0);
    high.channels[0] = { 1, 70, 60, 8, 0, 8, -1, -1 };
    high.channels[3] = { 1, 60, 40, 2, 8, 10, -1, -1 }; // more notes, mostly low: 10 high against 8 low in all
    TImportTrack& low = m_info->slots[1];
    low.Init (1);
    low.channels[0] = { 1, 70, 60, 3, 0, 3, -1, -1 };   // high alone, low in total
    low.channels[5] = { 1, 50, 40, 0, 9, 9, -1, -1 };
    const auto asRead = std::make_unique<TImportInfo> (*m_info);
    CImportDlg dlg (*m_info);
    dlg.CreateControls();
    const auto expectTotals = [&] {
        EXPECT_EQ (high.channel, 3) << "the channel with the most notes";
        EXPECT_EQ (dlg.GetCellText (0, CImportDlg::kColClef), "Treble");
        EXPECT_EQ (low.channel, 5);
        EXPECT_EQ (dlg.GetCellText (1, CImportDlg::kColClef), "Bass");
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (std::memcmp (m_info->slots[i].channels, asRead->slots[i].channels, sizeof (asRead->slots[i].channels)), 0)
                << "slot " << i << " keeps its statistics as read";
    };
    expectTotals();
    for (bool on : { true, false, true, false })
    {
        dlg.m_mapChannels.setToggleState (on, juce::dontSendNotification);
        dlg.buttonClicked (&dlg.m_mapChannels);
        EXPECT_EQ (m_info->mapChannelsToStaves, on);
    }
    expectTotals();
}

TEST_F (ImportDlgTest, ScoreOrderPutsFamiliesInOrderAndImportedTracksFirst)
{
    m_info->slotCount = 4;
    m_info->mapChannelsToStaves = true;
    SetSlot (*m_info, 0, "Piano", 0, 4, 4, 4);      // keyboards, key 640
    SetSlot (*m_info, 1, "Off", 48, 4, 4, 4);       // not imported
    SetSlot (*m_info, 2, "Strings", 48, 4, 4, 4);   // strings, key 256
    SetSlot (*m_info, 3, "Flute", 73, 4, 4, 4);     // woodwinds, key 1
    m_info->slots[1].import = 0;
    SortTracks (*m_info, true);
    std::vector<juce::String> names;
    for (int i = 0; i < 4; ++i)
        names.push_back (m_info->slots[i].GetName());
    EXPECT_EQ (names, (std::vector<juce::String> { "Flute", "Strings", "Piano", "Off" }));
    SortTracks (*m_info, false); // back to file order
    EXPECT_EQ (m_info->slots[0].GetName(), "Piano");
    EXPECT_EQ (m_info->slots[3].GetName(), "Flute");

    struct Family { int program, family, index; const char* name; };
    for (const Family f : { Family { 46, 5, 16, "Keyboards" }, Family { 47, 3, 16, "Percussion" },
                            Family { 97, 9, 15, "Synth Effects" }, Family { 100, 9, 12, "Synth Effects" },
                            Family { 74, 0, 2, "Woodwinds" }, Family { 66, 0, 6, "Woodwinds" } })
    {
        int family = -1, index = -1;
        juce::String name;
        GetGMFamily (f.program, family, index, name);
        EXPECT_EQ (family, f.family) << f.program;
        EXPECT_EQ (index, f.index) << f.program;
        EXPECT_EQ (name, f.name) << f.program;
    }
    // a track on channel 10 sorts at 384 among the percussion, whatever its program: after the
    // strings (256), before the timpani (47: 400) and a piano (0: 640)
    SetSlot (*m_info, 0, "Piano", 0, 4, 4, 4);
    SetSlot (*m_info, 1, "Timpani", 47, 4, 4, 4);
    SetSlot (*m_info, 2, "Drums", 0, 4, 4, 4, 9);
    m_info->slots[2].channels[0] = m_info->slots[2].channels[9];
    SetSlot (*m_info, 3, "Strings", 48, 4, 4, 4);
    SortTracks (*m_info, true);
    names.clear();
    for (int i = 0; i < 4; ++i)
        names.push_back (m_info->slots[i].GetName());
    EXPECT_EQ (names, (std::vector<juce::String> { "Strings", "Drums", "Timpani", "Piano" }));

    int family = 77, index = 77;
    juce::String name = "kept";
    GetGMFamily (128, family, index, name);
    EXPECT_EQ (family, 77);
    EXPECT_EQ (name, "kept");
}

// Clicks through the dialog's window as the X event loop hands them on: a Shift-click on a
// clef cell sets that row and the rows below; unticking every track disables Done.
TEST_F (ImportDlgTest, ClicksOnTheTableEditTheRowsAndDoneNeedsATrack)
{
    m_info->slotCount = 3;
    m_info->mapChannelsToStaves = true;
    for (int i = 0; i < 3; ++i)
        SetSlot (*m_info, i, "Voice", 73, 4, 4, 0);
    CImportDlg dlg (*m_info);
    dlg.CreateControls();
    dlg.m_frame.setVisible (true);
    auto* peer = dlg.m_frame.getPeer();
    ASSERT_NE (peer, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    int64_t time = juce::Time::currentTimeMillis();
    const auto click = [&] (int column, int row, juce::ModifierKeys keys)
    {
        const auto cell = dlg.m_table.getCellPosition (column, row, true);
        const auto at = dlg.m_frame.getLocalPoint (&dlg.m_table, cell.getCentre()).toFloat();
        time += 1000; // never a double click
        juce::ModifierKeys::currentModifiers = keys;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, keys.withFlags (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, keys,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 10);
        juce::ModifierKeys::currentModifiers = {};
    };
    click (CImportDlg::kColClef, 1, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (m_info->slots[0].clef, 0);
    EXPECT_EQ (m_info->slots[1].clef, 1);
    EXPECT_EQ (m_info->slots[2].clef, 1);
    EXPECT_EQ (dlg.GetCellText (2, CImportDlg::kColClef), "Bass");

    EXPECT_TRUE (dlg.m_doneBtn.isEnabled());
    click (CImportDlg::kColTrack, 0, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (m_info->slots[2].import, 0);
    EXPECT_FALSE (dlg.m_doneBtn.isEnabled()) << "no track to import";
    click (CImportDlg::kColTrack, 2, {});
    EXPECT_TRUE (dlg.m_doneBtn.isEnabled());
    click (CImportDlg::kColName, 2, {}); // the name column changes nothing
    EXPECT_EQ (m_info->slots[2].import, 1);
}

// A selected row stands out from the others, and its white text reads against its fill (at
// least 4.5:1), drawn by the table over the dialog's body.
TEST_F (ImportDlgTest, ASelectedRowIsSeenAndItsTextReads)
{
    m_info->slotCount = 3;
    m_info->header.numTracks = 3;
    for (int i = 0; i < 3; ++i)
        SetSlot (*m_info, i, "Track", 0, 4, 4, 0);
    CTheme::ResetDefaults();
    CImportDlg dlg (*m_info);
    dlg.CreateControls();
    dlg.m_table.selectRow (1);
    juce::Image image (juce::Image::RGB, dlg.m_table.getWidth(), dlg.m_table.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (CTheme::Colour (0).withAlpha (1.0f));
        dlg.m_table.paintEntireComponent (g, false);
    }
    // a point of each row's name cell right of its text, clear of the grid lines
    const auto name = dlg.m_table.getHeader().getColumnPosition (1);
    const auto fillOf = [&] (int row) {
        const auto r = dlg.m_table.getRowPosition (row, true).withX (name.getX()).withWidth (name.getWidth());
        return image.getPixelAt (r.getRight() - 6, r.getCentreY());
    };
    const auto luminance = [] (juce::Colour c) {
        const auto lin = [] (float v) { return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin (c.getFloatRed()) + 0.7152f * lin (c.getFloatGreen()) + 0.0722f * lin (c.getFloatBlue());
    };
    const juce::Colour selected = fillOf (1);
    EXPECT_NE (selected, fillOf (0));
    EXPECT_NE (selected, fillOf (2));
    EXPECT_GE ((luminance (juce::Colours::white) + 0.05f) / (luminance (selected) + 0.05f), 4.5f)
        << selected.toDisplayString (false);
}
