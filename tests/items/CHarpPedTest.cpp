/*
 * Tests harp pedal records, which hold one position for each of seven pedals in the order D C B E
 * F G A: -1 for flat, 0 for natural, 1 for sharp. The plain cases check the pitch arithmetic and
 * the XML reader. The fixture cases insert a diagram, measure the bar and then read the recorded
 * rectangles, lines and letters, because the drawn form depends on the type and, for one type, on
 * the mask of changed pedals.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "MarkItemsFixture.h"
#include "items/CHarpPed.h"
#include "score/ConstructItem.h"
#include "support/DrawingFixture.h"

namespace
{
class HarpPedTest : public MarkItemsFixture
{
protected:
    // The list fills the pedals in their stored order and must not hold more than seven entries,
    // since the loop does not check the index.
    CHarpPed* Place (int type, std::initializer_list<int> data, int change = 0)
    {
        CHarpPed h;
        h.IBarItem (0, 0, 100);
        h.m_type = (uint8_t) type;
        h.m_change = (uint8_t) change;
        h.m_vOffset = -700;
        int i = 0;
        for (int d : data)
            h.m_data[i++] = (int8_t) d;
        return Insert (0, h);
    }
};
} // namespace

TEST (HarpPedRecord, PitchClassesOfThePedals)
{
    CHarpPed h;
    // Semitones above C for the pedals in the order D C B E F G A.
    const int naturals[7] = { 2, 0, 11, 4, 5, 7, 9 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (h.GetPedalPitchClass (i), naturals[i]) << CHarpPed::PedalLetter (i);
    h.m_data[2] = 1; // B sharp is C of the next octave
    int octave = -5;
    // B is 11 and the sharp makes 12, which wraps to 0 and carries one octave up. Starting octave
    // at -5 shows that the call sets it.
    EXPECT_EQ (h.GetPedalPitchClass (2, &octave), 0);
    EXPECT_EQ (octave, 1);
    h.m_data[1] = -1; // C flat
    // C is 0 and the flat makes -1, which wraps to 11 and carries one octave down.
    EXPECT_EQ (h.GetPedalPitchClass (1, &octave), 11);
    EXPECT_EQ (octave, -1);
    // Index 7 is one past the last pedal and gives -1, not a pitch class.
    EXPECT_EQ (h.GetPedalPitchClass (7), -1);
}

TEST (HarpPedRecord, XmlRoundTripAndBadPositions)
{
    CHarpPed h;
    h.IBarItem (0, 480, 256);
    h.m_type = 2;
    h.m_change = 0x25;
    h.m_hOffset = 30;
    for (int i = 0; i < 7; ++i)
    {
        // Cycles through -1, 0 and 1. The controllers 64 to 70 and values 127 to 121 all differ,
        // so two swapped pedals would show.
        h.m_data[i] = (int8_t) (i % 3 - 1);
        h.SetCtrlNum (i, 64 + i);
        h.SetCtrlValue (i, 127 - i);
    }
    auto e = std::make_unique<juce::XmlElement> (h.GetXMLName());
    h.WriteXML (*e);
    EXPECT_EQ (e->getTagName(), "HarpPedal");
    alignas (8) uint8_t bytes[CHarpPed::kLength] {};
    new (bytes) CBarItem();
    auto* back = static_cast<CHarpPed*> (ConstructItem (HARPPED_OBJ, bytes));
    back->ReadXML (*e);
    EXPECT_EQ (std::memcmp (back->Bytes() + 8, h.Bytes() + 8, CHarpPed::kLength - 8), 0);

    auto bad = juce::parseXML ("<HarpPedal status=\"38\" type=\"9\" data=\"5,-7,1\" ctrl=\"200,-3\"/>");
    back->ReadXML (*bad);
    // A type past the end is held at 3, but a pedal position outside -1 to 1 becomes natural, not
    // the nearest limit. The valid third entry survives beside the bad ones.
    EXPECT_EQ (back->m_type, 3);
    EXPECT_EQ (back->m_data[0], 0);
    EXPECT_EQ (back->m_data[1], 0);
    EXPECT_EQ (back->m_data[2], 1);
    EXPECT_EQ (back->m_ctrl[0], 0);
}

TEST_F (HarpPedTest, AllNaturalDiagramShowsSevenBarsOnTheLine)
{
    BuildBars (1);
    CHarpPed* h = Place (0, { 0, 0, 0, 0, 0, 0, 0 });
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    artist.Clear();
    h->Draw (ViewIn (0, artist));
    const auto bars = artist.Calls ("FillRectF");
    ASSERT_EQ (bars.size(), 7u);
    const auto lines = artist.Calls ("DrawLine");
    // The first line is the horizontal one the bars stand on, the second the upright divider.
    ASSERT_EQ (lines.size(), 2u);
    const double y = lines[0].args[1];
    const double divider = lines[1].args[0];
    const int s = (int) StaffOf (0)->GetSpaceSize (score.get(), 0);
    for (size_t i = 0; i < bars.size(); ++i)
    {
        // each natural bar stands half a space above the line and as far below
        EXPECT_NEAR (bars[i].args[1], y - s / 2, 1.0) << i;
        if (i > 0)
        {
            EXPECT_GT (bars[i].args[0], bars[i - 1].args[0]);
        }
    }
    // The divider stands between the third and fourth pedals, which splits D C B from E F G A.
    EXPECT_GT (divider, bars[2].args[0]);
    EXPECT_LT (divider, bars[3].args[0]);
    // a flat rises, a sharp falls
    CHarpPed* changed = Place (0, { -1, 1, 0, 0, 0, 0, 0 });
    artist.Clear();
    changed->Draw (ViewIn (0, artist));
    const auto moved = artist.Calls ("FillRectF");
    // Screen y grows downwards, so the flat's bar starts higher than a natural one and the sharp's
    // bar starts below the line.
    EXPECT_LT (moved[0].args[1], y - s / 2 - 1);
    EXPECT_GT (moved[1].args[1], y);
}

TEST_F (HarpPedTest, LetterForms)
{
    BuildBars (1);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    // Keeps only single characters below 128, so accidentals and other symbols don't count as
    // pedal letters.
    auto letters = [&artist] () {
        std::vector<TGlyph> v;
        for (const auto& g : Glyphs (artist))
            if (g.text.length() == 1 && g.text[0] < 128)
                v.push_back (g);
        return v;
    };
    CHarpPed* two = Place (2, { 0, 0, 0, 0, 0, 0, 0 });
    artist.Clear();
    two->Draw (ViewIn (0, artist));
    auto l = letters();
    ASSERT_EQ (l.size(), 7u);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT (l[(size_t) i].y, l[3].y) << "D C B above";
    EXPECT_EQ (l[0].text + l[1].text + l[2].text, "DCB");
    EXPECT_EQ (l[3].text + l[4].text + l[5].text + l[6].text, "EFGA");
    EXPECT_EQ (l[3].x, l[0].x) << "the second row starts under the first";

    // Type 3 shows changed pedals only. With an empty mask it draws no text and has no width,
    // although D is sharp.
    CHarpPed* none = Place (3, { 1, 0, 0, 0, 0, 0, 0 }, 0);
    artist.Clear();
    none->Draw (ViewIn (0, artist));
    EXPECT_TRUE (artist.Calls ("TextLeft").empty());
    EXPECT_EQ (none->GetRect (FixturePlace (*Bar (0), &artist)).w, 0);

    // Bit i of the mask stands for pedal i: 0x09 is 1 + 8, so bits 0 and 3.
    none->m_change = 0x09; // D and E change
    artist.Clear();
    none->Draw (ViewIn (0, artist));
    l = letters();
    ASSERT_EQ (l.size(), 2u);
    EXPECT_EQ (l[0].text + l[1].text, "DE");
    EXPECT_GT (none->GetRect (FixturePlace (*Bar (0), &artist)).w, 0);
}
