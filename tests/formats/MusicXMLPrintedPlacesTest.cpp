// Imported marks and notes printed where a player reads them: a lower staff's tuplet numbers on
// that staff, a first measure of two voices of sixteenths as roomy as the next, and chord symbols
// crowded at the final barline side by side. Each small file's first page is compared with a
// reviewed picture.
#include <algorithm>
#include "formats/MusicXMLTestSupport.h"
#include "formats/MusicXMLLooksSupport.h"
#include "items/CGuitarFrame.h"
#include "items/CTuplet.h"
#include "score/CBar.h"

namespace
{
class MusicXMLPrintedPlacesTest : public MusicXMLLooksTest
{
protected:
    std::unique_ptr<CScore> OpenPlaced (const char* folder, const char* name)
    {
        return OpenFile (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile (folder).getChildFile (name));
    }
};
} // namespace

// A piano part whose lower staff plays four beamed triplets, two with stems up (numbers over the
// lower staff) and two with stems down (numbers under it): every "3" stands by the lower staff,
// none over the upper one.
TEST_F (MusicXMLPrintedPlacesTest, ALowerStaffsTupletNumbersStandByThatStaff)
{
    auto s = OpenPlaced ("musicxml/collisions", "bass-triplets.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (TrackItems<CTuplet> (*s, TUPLET_OBJ).size(), 4u);
    const juce::Image page = DrawFirstPage (*s);
    const CPage* p = s->GetPage (0);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float space = st->GetSpaceSize (s.get(), 1);
    const float upperBottom = (float) st->GetBottomLineY (p, 0);
    const float lowerTop = (float) st->GetTopLineY (p, 1), lowerBottom = (float) st->GetBottomLineY (p, 1);
    const auto threes = Glyphs (0xE883);
    ASSERT_EQ (threes.size(), 4u);
    int over = 0, under = 0;
    for (const auto& t : threes)
    {
        SCOPED_TRACE (t.x);
        EXPECT_GT (t.y - t.size * 0.5f, upperBottom) << "under the upper staff's lines";
        EXPECT_GT (t.y, lowerTop - space * 4);
        EXPECT_LT (t.y, lowerBottom + space * 6);
        over += t.y < lowerTop ? 1 : 0;
        under += t.y > lowerBottom ? 1 : 0;
    }
    EXPECT_EQ (over, 2);
    EXPECT_EQ (under, 2);
    ExpectPicture (*s, page, "bass-triplets", "musicxml/collisions");
}

// A ragtime's opening: octaves of sixteenths in two voices of the upper staff, the same in the
// second measure, the file giving the first half the width of the second. The first measure,
// which also holds the clef, key and time signature, gives its notes the room the second gives
// them: no head of a voice runs into the next.
TEST_F (MusicXMLPrintedPlacesTest, AFirstMeasureOfSixteenthsInTwoVoicesHasTheRoomOfTheNext)
{
    auto s = OpenPlaced ("musicxml/collisions", "octave-sixteenths.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 1);
    const juce::Image page = DrawFirstPage (*s);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float lowerTop = (float) st->GetTopLineY (s->GetPage (0), 1);
    const float headWidth = st->GetSpaceSize (s.get(), 0) * 1.1f;
    std::vector<float> heads[2]; // the upper staff's heads of each measure, left to right
    for (const auto& h : Glyphs (0xE0A4))
        if (h.y < lowerTop)
            for (int b = 0; b < 2; ++b)
                if (h.x >= (float) s->GetBar (b)->GetLeft() && h.x < (float) s->GetBar (b)->GetRight())
                    heads[b].push_back (h.x);
    for (int b = 0; b < 2; ++b)
    {
        SCOPED_TRACE (b);
        ASSERT_EQ (heads[b].size(), 16u) << "eight octaves";
        std::sort (heads[b].begin(), heads[b].end());
    }
    const auto span = [] (const std::vector<float>& xs) { return xs.back() - xs.front(); };
    EXPECT_GT (span (heads[0]), span (heads[1]) * 0.9f);
    // the two heads of an octave share a place; one place and the next stand a head apart
    for (size_t i = 2; i < heads[0].size(); i += 2)
    {
        EXPECT_NEAR (heads[0][i - 2], heads[0][i - 1], 1.0f) << i;
        EXPECT_GT (heads[0][i] - heads[0][i - 1], headWidth) << i;
    }
    ExpectPicture (*s, page, "octave-sixteenths", "musicxml/collisions");
}

// A last measure of a half note and four eighths, each eighth with a chord symbol whose degrees
// make it long: the four print side by side up to the final barline, none on another. (With the
// imported marks: the export does not write these kinds yet.)
TEST_F (MusicXMLPrintedPlacesTest, ChordSymbolsAtTheFinalBarlineStandApart)
{
    auto s = OpenPlaced ("musicxml/imported", "last-chords.musicxml");
    ASSERT_NE (s, nullptr);
    const auto frames = TrackItems<CGuitarFrame> (*s, GUITARFRAME_OBJ);
    const char* const expected[] = { "C", "Comit3b5", "Comit1b6", "F7 #9b13", "G7 b9" };
    ASSERT_EQ (frames.size(), std::size (expected));
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ (frames[i]->GetChordName (nullptr), juce::String (expected[i])) << i;
    const juce::Image page = DrawFirstPage (*s);
    // a chord name is drawn a letter or figure at a time (its accidentals are music glyphs,
    // measured here by the letters either side): letters over the staff that follow within
    // less than half a letter's size make one name
    const float top = (float) s->GetLine (0)->GetStaff (0)->GetTopLineY (s->GetPage (0), 0);
    std::vector<TDrawnText> letters;
    for (const auto& t : m_texts)
        if (t.y < top && t.text.length() == 1 && t.text[0] < 0xE000)
            letters.push_back (t);
    std::sort (letters.begin(), letters.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
    std::vector<juce::Rectangle<float>> names;
    for (const auto& t : letters)
    {
        const juce::Rectangle<float> box (t.x, t.y - t.size * 0.8f, t.Width(), t.size);
        if (! names.empty() && box.getX() - names.back().getRight() < t.size * 0.4f && names.back().getVerticalRange().intersects (box.getVerticalRange()))
            names.back() = names.back().getUnion (box);
        else
            names.push_back (box);
    }
    ASSERT_EQ (names.size(), std::size (expected));
    const float finalBarline = (float) s->GetBar (1)->GetRight();
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_LE (names[i].getRight(), finalBarline + 2.0f) << i;
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_FALSE (names[i].reduced (0.5f).intersects (names[j].reduced (0.5f))) << i << " meets " << j;
    }
    ExpectPicture (*s, page, "last-chords", "musicxml/imported");
}
