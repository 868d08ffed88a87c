/*
 * Checks the arithmetic of time signatures and of the chart that maps a measure's slots to clocks.
 * A meter is made from a preset or a fraction, or read from XML, and its derived clocks, pulses
 * and display width are compared with worked values. Meters are zeroed before use, because the
 * round trip compares them byte for byte. A beat chart is constructed inside an aligned byte
 * buffer and is given its pulse count before it is filled.
 */
#include <gtest/gtest.h>
#include "score/TMeter.h"
#include "score/CBeatChart.h"
#include <cstring>

namespace
{
TMeter Preset (int type, int top = 0, int bot = 0)
{
    TMeter m;
    std::memset (&m, 0, sizeof m);
    m.topNum = (uint8_t) top;
    m.botNum = (uint8_t) bot;
    m.Init (type, false);
    return m;
}
} // namespace

TEST (Meter, Presets)
{
    struct Case { int type, top, bot; int beat, bar, pulses, unAcc, unitSpace; };
    // In each row the pulses times the unaccented clocks give the bar: 12/16 has beats of 1920 /
    // 16 = 120 clocks, so 12 x 120 = 1440 = 4 x 360. 7/8 is kept as one pulse of 1680.
    const Case cases[] = {
        { 4, 0, 0, 480, 1920, 4, 480, 21 },
        { 8, 0, 0, 240, 1440, 2, 720, 21 },
        { 0, 0, 0, 480, 1920, 4, 480, 18 },   // common time: t = 150
        { 99, 12, 16, 120, 1440, 4, 360, 34 },
        { 99, 7, 8, 240, 1680, 1, 1680, 21 },
        { 99, 10, 8, 240, 2400, 2, 1200, 34 },
        { 99, 4, 8, 240, 960, 2, 480, 21 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.top) + "/" + juce::String (c.bot));
        const TMeter m = Preset (c.type, c.top, c.bot);
        EXPECT_EQ (m.beatClocks, c.beat);
        EXPECT_EQ (m.barClocks, c.bar);
        EXPECT_EQ (m.numPulses, c.pulses);
        EXPECT_EQ (m.unAccentedClocks, c.unAcc);
        EXPECT_EQ (m.unitSpace, c.unitSpace);
    }
}

TEST (Meter, DisplayWidths)
{
    TMeter m = Preset (0);
    m.flags |= TMeter::kMainParen;
    // The width is derived, so a flag set after Init shows in unitSpace only once Recalc has run.
    m.Recalc();
    EXPECT_EQ (m.unitSpace, 31);
    TMeter comp = Preset (4);
    comp.flags |= TMeter::kShowComp;
    comp.compTop[0] = 3;
    comp.compTop[1] = 2;
    comp.Recalc();
    EXPECT_EQ (comp.unitSpace, (175 + 175 + 275) / 8);
}

TEST (Meter, XmlRoundTripAndDefaults)
{
    TMeter m = Preset (10);
    m.flags |= TMeter::kShowAtBreaks | TMeter::kHollywood;
    m.SetColor (5);
    juce::XmlElement bar ("Measure");
    m.WriteXML (bar);
    TMeter back;
    std::memset (&back, 0, sizeof back);
    back.ReadXML (bar);
    EXPECT_EQ (std::memcmp (&m, &back, sizeof m), 0);
    EXPECT_EQ (bar.getChildByName ("Meter")->getStringAttribute ("beamPat"), "3,3,3,3");

    juce::XmlElement bare ("Measure");
    bare.createNewChildElement ("Meter");
    TMeter d;
    // Zeroed, so the 4/4 values checked below can only come from ReadXML's defaults for missing
    // attributes.
    std::memset (&d, 0, sizeof d);
    d.ReadXML (bare);
    EXPECT_EQ (d.topNum, 4);
    EXPECT_EQ (d.barClocks, 1920);
    EXPECT_EQ (d.numPulses, 4);
    EXPECT_EQ (d.unitSpace, 21);
}

TEST (Meter, BadStoredValuesAreClamped)
{
    struct Case { const char* attrs; int top, bot; };
    // 68 is the largest upper number whose quarters stay within 32767 clocks: 68 x 480 = 32640,
    // while 69 x 480 = 33120. In the last row the pulse count has to come down to at most topNum,
    // here 4.
    const Case cases[] = {
        { R"(topNum="3" botNum="0")", 3, 4 },
        { R"(topNum="0" botNum="8")", 4, 8 },
        { R"(topNum="200" botNum="4")", 68, 4 },   // 200 x 480 clocks do not fit 16 bits
        { R"(topNum="4" botNum="4" numPulses="250")", 4, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attrs);
        auto xml = juce::parseXML (juce::String ("<Measure><Meter ") + c.attrs + "/></Measure>");
        TMeter m;
        std::memset (&m, 0, sizeof m);
        m.ReadXML (*xml);
        EXPECT_EQ (m.topNum, c.top);
        EXPECT_EQ (m.botNum, c.bot);
        EXPECT_GT (m.barClocks, 0);
        EXPECT_GT (m.numPulses, 0);
        EXPECT_LE (m.numPulses, m.topNum);
        EXPECT_GT (m.unAccentedClocks, 0);
    }
}

TEST (Meter, DefaultBeamPattern)
{
    TMeter m = Preset (99, 6, 8);
    m.SetDefaultBeamPattern();
    EXPECT_EQ (m.beamPat[0], 3);
    EXPECT_EQ (m.secondaryPat, 6);
    TMeter w = Preset (3);
    w.SetDefaultBeamPattern();
    EXPECT_EQ (w.beamPat[0], 2);
}

TEST (BeatChart, SlotToClock)
{
    alignas (8) uint8_t mem[64] = {};
    auto* chart = new (mem) CBeatChart();
    chart->SetNumPulses (4);
    chart->InitEven (3, 480, nullptr);
    EXPECT_EQ (chart->GetLength(), 54);
    EXPECT_EQ (chart->Pulses()[3].numSlots, 256);
    // Four pulses of 256 slots span 1920 clocks, so slot 384 is 384 x 1920 / 1024 = 720. With the
    // last argument true, the result is the start of the pulse: slots 300 and 384 both give 480.
    // Slot 900 gives 1687.5, cut to 1687.
    EXPECT_EQ (chart->SlotToClock (384, 1920, false), 720);
    EXPECT_EQ (chart->SlotToClock (384, 1920, true), 480);
    EXPECT_EQ (chart->SlotToClock (300, 1920, true), 480);
    EXPECT_EQ (chart->SlotToClock (900, 1920, false), 1687);
    EXPECT_EQ (chart->SlotToClock (-20, 1920, false), 0);
}

TEST (BeatChart, XmlRoundTrip)
{
    alignas (8) uint8_t mem[kMaxXmlRecordSize] = {};
    auto* chart = new (mem) CBeatChart();
    chart->SetNumPulses (3);
    chart->InitEven (2, 640, nullptr);
    juce::XmlElement e ("BeatChart");
    chart->WriteXML (e);
    EXPECT_EQ (e.getNumChildElements(), 3);
    alignas (8) uint8_t mem2[kMaxXmlRecordSize] = {};
    auto* back = new (mem2) CBeatChart();
    back->ReadXML (e);
    back->SetLength (back->CalcLength());
    EXPECT_EQ (std::memcmp (mem + 8, mem2 + 8, (size_t) chart->GetLength() - 8), 0);
}
