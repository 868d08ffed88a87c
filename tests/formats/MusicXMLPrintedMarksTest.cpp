// What tells a player where they are on a printed page of an imported score: the brackets and
// braces of part groups and keyboards, measure numbers, courtesy time signatures, and black ink
// where the file gives no colour.
#include "MusicXMLPrintedMarksFixture.h"

namespace
{
using MusicXMLPrintedMarksTest = MusicXMLPrintedMarksFixture;
} // namespace

// Violin and cello in a bracketed part group, then a two-staff piano.
TEST_F (MusicXMLPrintedMarksTest, APartGroupIsBracketedAndAPianoBraced)
{
    auto s = OpenFile (Fixture ("groups.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 3);
    const juce::Image page = DrawFirstPage (*s);
    CLine* line = s->GetLine (0);
    CStaff* violin = line->GetStaff (0);
    CStaff* cello = line->GetStaff (1);
    CStaff* piano = line->GetStaff (2);

    // the bracket's ends at the violin's top and the cello's bottom, left of the staves
    const auto tops = Glyphs (0xE003), bottoms = Glyphs (0xE004);
    ASSERT_EQ (tops.size(), (size_t) s->GetLineCount());
    ASSERT_EQ (bottoms.size(), (size_t) s->GetLineCount());
    EXPECT_NEAR (tops[0].args[1], violin->GetTopLineY (-1), 2.0);
    EXPECT_GT (bottoms[0].args[1], cello->GetBottomLineY (-1) - 2.0);
    EXPECT_LT (tops[0].args[0], violin->GetLeft());
    EXPECT_LT (bottoms[0].args[1], piano->GetTopLineY (-1));

    // one brace per system, spanning the piano's two staves and no other
    const auto braces = Glyphs (0xE000);
    ASSERT_EQ (braces.size(), (size_t) s->GetLineCount());
    EXPECT_LT (braces[0].args[0], piano->GetLeft());
    EXPECT_NEAR (braces[0].args[1], piano->GetBottomLineY (1), piano->GetSpaceSize (0));
    EXPECT_GT (braces[0].args[1], piano->GetTopLineY (0));
    ExpectPicture (*s, page, "groups");
}

TEST_F (MusicXMLPrintedMarksTest, NumberingValuesOfTheFile)
{
    struct Case
    {
        const char* value;
        int type; // -1: no item
    };
    const Case cases[] = { { "system", 1 }, { "measure", 2 }, { "none", 3 }, { "sometimes", -1 }, { "", -1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.value);
        const juce::String print = juce::String ("<print><measure-numbering>") + c.value + "</measure-numbering></print>";
        auto s = OpenFile (Write ("n.musicxml", OnePart (FourQuarters (1, print) + FourQuarters (2, {}))));
        ASSERT_NE (s, nullptr);
        const CBarNumber* item = CBarNumber::GetRulingItem (s->GetBar (0), true);
        if (c.type < 0)
        {
            EXPECT_EQ (item, nullptr);
            continue;
        }
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->GetSubType(), c.type);
        EXPECT_EQ (CBarNumber::GetRulingItem (s->GetBar (1), true), nullptr);
    }
}

// 4/4 on the first two systems, 3/4 from the third: the time signature stands at the start, as a
// courtesy at the end of the second system and at the change, and nowhere else.
TEST_F (MusicXMLPrintedMarksTest, TimeSignaturesAtTheStartTheChangeAndItsCourtesyOnly)
{
    auto s = OpenFile (Fixture ("numbers.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 3);
    const juce::Image page = DrawFirstPage (*s);
    // time signature digits: 4 (U+E084) and 3 (U+E083), one of each per drawn signature
    const auto fours = Glyphs (0xE084), threes = Glyphs (0xE083);
    ASSERT_EQ (threes.size(), 2u) << "3/4 as a courtesy and at the change";
    ASSERT_EQ (fours.size(), 4u) << "4/4 once, at the start, and the lower figures of 3/4";
    CLine* second = s->GetLine (1);
    CLine* third = s->GetLine (2);
    const CBar* endOfSecond = s->GetBar (7);
    EXPECT_GE (threes[0].args[0], endOfSecond->GetRight());
    EXPECT_NEAR (threes[0].args[1], second->GetStaff (0)->GetStaffY (0), second->GetStaff (0)->GetSpaceSize (0) * 2);
    EXPECT_NEAR (threes[1].args[1], third->GetStaff (0)->GetStaffY (0), third->GetStaff (0)->GetSpaceSize (0) * 2);
    ExpectPicture (*s, page, "numbers");
}

// Two voices without colour attributes: notes, beams and lyrics print black.
TEST_F (MusicXMLPrintedMarksTest, VoicesWithoutColoursPrintBlack)
{
    auto s = OpenFile (Fixture ("voices.musicxml"));
    ASSERT_NE (s, nullptr);
    EXPECT_FALSE (s->m_bShowVoiceColors);
    const juce::Image page = DrawFirstPage (*s);
    int inked = 0, coloured = 0;
    for (int y = 0; y < page.getHeight(); ++y)
        for (int x = 0; x < page.getWidth(); ++x)
        {
            const auto c = page.getPixelAt (x, y);
            if (c.getBrightness() < 0.8f)
                ++inked;
            if (std::abs ((int) c.getBlue() - (int) c.getRed()) > 40 || std::abs ((int) c.getGreen() - (int) c.getRed()) > 40)
                ++coloured;
        }
    EXPECT_GT (inked, 1000);
    EXPECT_EQ (coloured, 0);
    ExpectPicture (*s, page, "voices");
}
