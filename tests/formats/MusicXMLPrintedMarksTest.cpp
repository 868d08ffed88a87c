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
    EXPECT_NEAR (tops[0].args[1], violin->GetTopLineY (line->GetPage(), -1), 2.0);
    EXPECT_GT (bottoms[0].args[1], cello->GetBottomLineY (line->GetPage(), -1) - 2.0);
    EXPECT_LT (tops[0].args[0], violin->GetLeft (line->GetPage()));
    EXPECT_LT (bottoms[0].args[1], piano->GetTopLineY (line->GetPage(), -1));

    // one brace per system, spanning the piano's two staves and no other
    const auto braces = Glyphs (0xE000);
    ASSERT_EQ (braces.size(), (size_t) s->GetLineCount());
    EXPECT_LT (braces[0].args[0], piano->GetLeft (line->GetPage()));
    EXPECT_NEAR (braces[0].args[1], piano->GetBottomLineY (line->GetPage(), 1), piano->GetSpaceSize (s.get(), 0));
    EXPECT_GT (braces[0].args[1], piano->GetTopLineY (line->GetPage(), 0));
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

// A song's first page: a title and subtitle, composer and lyricist, a long dedication placed
// near the right edge and a copyright line at the foot, all placed by default-x and default-y;
// the work title and composer repeat two of them. A part name with a line break, and the tempo
// words written in both parts.
TEST_F (MusicXMLPrintedMarksTest, CreditsStandWhereTheFilePlacesThemOnceAndOnThePaper)
{
    auto s = OpenFile (Fixture ("credits.musicxml"));
    ASSERT_NE (s, nullptr);
    const juce::Image page = DrawFirstPage (*s);
    const float pageWidth = (float) s->GetScreenPageWidth(), pageHeight = (float) s->GetScreenPageHeight();
    const char* const credits[] = { "Evening Song", "No. 1", "Anna Writer", "Words by Ben Poet",
                                    "A very long dedication that would run past the right edge of the paper",
                                    "Copyright line at the foot" };
    float lowestTop = 0; // baseline of the lowest credit in the upper half
    std::vector<TDrawnText> drawn;
    for (const char* text : credits)
    {
        SCOPED_TRACE (text);
        int count = 0;
        for (const auto& c : m_calls)
            if (c.text.contains (text))
                ++count;
        const auto found = TextsNamed (text);
        ASSERT_EQ (found.size(), 1u);
        EXPECT_EQ (count, 1) << "printed once";
        const TDrawnText& t = found[0];
        EXPECT_GE (t.x, 0.0f);
        EXPECT_LE (t.x + t.Width(), pageWidth);
        if (t.y < pageHeight / 2)
            lowestTop = std::max (lowestTop, t.y);
        drawn.push_back (t);
    }
    // where the file puts them: the title centred over the page, the composer ending at the
    // right margin, the lyricist starting at the left one, the copyright at the foot (on screen
    // a text is drawn at whole pixel sizes, a little narrower than measured on paper)
    const float slack = pageWidth * 0.01f;
    EXPECT_NEAR (drawn[0].x + drawn[0].Width() / 2, pageWidth / 2, slack);
    EXPECT_LT (drawn[0].y, drawn[1].y);
    EXPECT_NEAR (drawn[2].x + drawn[2].Width(), pageWidth * (1164.0f / 1234.0f), slack);
    EXPECT_NEAR (drawn[3].x, pageWidth * (70.0f / 1234.0f), 3.0f);
    EXPECT_GT (drawn[5].y, pageHeight * 0.9f);
    // no two credits share a line of the page
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
        {
            const bool sameLine = std::abs (drawn[i].y - drawn[j].y) < drawn[i].size;
            const bool apart = drawn[i].x + drawn[i].Width() <= drawn[j].x || drawn[j].x + drawn[j].Width() <= drawn[i].x;
            EXPECT_TRUE (! sameLine || apart) << drawn[i].text << " meets " << drawn[j].text;
        }
    // the first system, with the tempo words over it, starts below the credits
    const auto tempo = TextsNamed ("Allegro");
    ASSERT_EQ (tempo.size(), 1u) << "one tempo mark for both parts";
    EXPECT_GT (tempo[0].y - tempo[0].size, lowestTop);
    EXPECT_GT ((float) s->GetLine (0)->GetTopY(), tempo[0].y);
    // the name's line break makes two lines, with no break character printed
    EXPECT_EQ (TextsNamed ("Violin").size(), 1u);
    EXPECT_EQ (TextsNamed ("I").size(), 1u);
    for (const auto& t : m_texts)
        EXPECT_FALSE (t.text.containsAnyOf ("\r\n\\")) << t.text;
    ExpectPicture (*s, page, "credits", true);
}

// A title the file credits at the foot of the page stands there in its own words: the
// header's rights do not take the place of the line.
TEST_F (MusicXMLPrintedMarksTest, ACreditedLineAtTheFootKeepsItsWords)
{
    auto s = OpenFile (Fixture ("foot-credits.musicxml"));
    ASSERT_NE (s, nullptr);
    const juce::Image page = DrawFirstPage (*s);
    const float pageHeight = (float) page.getHeight();
    const auto title = TextsNamed ("Linden Tree");
    const auto composer = TextsNamed ("Carl Maker");
    ASSERT_EQ (title.size(), 1u);
    ASSERT_EQ (composer.size(), 1u);
    EXPECT_GT (title[0].y, pageHeight * 0.85f);
    EXPECT_LT (title[0].y, composer[0].y);
    for (const auto& t : m_texts)
        EXPECT_FALSE (t.text.contains ("Copyright")) << t.text;
    ExpectPicture (*s, page, "foot-credits", true);
}

// A song whose first page holds its own title block: a long title with its opus number under
// it in a smaller font, the composer's line close under the title's right end, a copyright line
// inside the foot margin, and sixty measures with lyrics that fill the page. The header says the
// title with a page note, and names a lyricist and rights the page does not print.
TEST_F (MusicXMLPrintedMarksTest, AFilesOwnTitleBlockPrintsAloneAndClearOfTheMusic)
{
    auto s = OpenFile (Fixture ("title-block.musicxml"));
    ASSERT_NE (s, nullptr);
    {
        // the music fills the first page down to its foot
        const CPage* first = s->GetPage (0);
        ASSERT_GT (first->m_numLines, 0);
        const CLine* last = s->GetLine (first->m_topLine + first->m_numLines - 1);
        ASSERT_GT (last->GetBottomExtent(), first->GetContentBottom() * 4 / 5);
    }
    const juce::Image page = DrawFirstPage (*s);
    const auto containing = [this] (const char* words) {
        int n = 0;
        for (const auto& t : m_texts)
            n += t.text.contains (words) ? 1 : 0;
        return n;
    };
    for (const char* header : { "(page 1)", "Eve Poet", "All rights kept" })
        EXPECT_EQ (containing (header), 0) << header;
    const auto title = TextsNamed ("Autumn Song of the Long Evening Hours");
    const auto opus = TextsNamed ("Op. 7");
    const auto composer = TextsNamed ("Music by Carl David Maker");
    const auto copyright = TextsNamed ("Copyright line inside the margins");
    ASSERT_EQ (title.size(), 1u);
    ASSERT_EQ (opus.size(), 1u);
    ASSERT_EQ (composer.size(), 1u);
    ASSERT_EQ (copyright.size(), 1u);
    // the opus number in its own font, under the title and centred as it is, on the page's
    // middle (on screen a text is drawn a little narrower than measured on paper)
    EXPECT_LT (opus[0].size, title[0].size * 0.7f);
    EXPECT_GT (opus[0].y - opus[0].size, title[0].y);
    EXPECT_NEAR (opus[0].x + opus[0].Width() / 2, s->GetScreenPageWidth() / 2.0f, s->GetScreenPageWidth() * 0.01f);
    // the composer's line keeps clear of the title in our fonts
    const auto box = [] (const TDrawnText& t) { return juce::Rectangle<float> (t.x, t.y - t.size, t.Width(), t.size * 1.25f); };
    EXPECT_FALSE (box (composer[0]).intersects (box (title[0])));
    EXPECT_LE (composer[0].x + composer[0].Width(), (float) s->GetScreenPageWidth());
    // every syllable of the first page stands above the copyright line
    const auto syllables = TextsNamed ("la");
    ASSERT_GT (syllables.size(), 16u);
    for (const auto& t : syllables)
        EXPECT_LT (t.y, copyright[0].y - copyright[0].size);
    ExpectPicture (*s, page, "title-block", true);
}

// The same page with its copyright line raised well above the foot margin, as some files
// place it: the systems keep above it, the last syllables of the page too.
TEST_F (MusicXMLPrintedMarksTest, ACopyrightLineRaisedOffTheFootKeepsTheMusicAboveIt)
{
    juce::String xml = Fixture ("title-block.musicxml").loadFileAsString();
    const juce::String low = "default-x=\"617\" default-y=\"70\"";
    ASSERT_TRUE (xml.contains (low));
    xml = xml.replace (low, "default-x=\"617\" default-y=\"260\"");
    const juce::File raised = m_dir.getChildFile ("raised-copyright.musicxml");
    ASSERT_TRUE (raised.replaceWithText (xml));
    auto s = OpenFile (raised);
    ASSERT_NE (s, nullptr);
    DrawFirstPage (*s);
    const auto copyright = TextsNamed ("Copyright line inside the margins");
    ASSERT_EQ (copyright.size(), 1u);
    EXPECT_LT (copyright[0].y, s->GetScreenPageHeight() * 0.9f) << "where the file raises it";
    const auto syllables = TextsNamed ("la");
    ASSERT_GT (syllables.size(), 16u);
    for (const auto& t : syllables)
        EXPECT_LT (t.y, copyright[0].y - copyright[0].size);
}

// An edition's note the file credits in the lower half of the first page, beside the margin
// (no copyright line): the first page's systems keep above it, and the music goes on overleaf.
TEST_F (MusicXMLPrintedMarksTest, ANoteCreditedUnderTheMusicKeepsTheSystemsAboveIt)
{
    juce::String xml = Fixture ("title-block.musicxml").loadFileAsString();
    const juce::String copyright = "<credit page=\"1\"><credit-words default-x=\"617\" default-y=\"70\"";
    ASSERT_TRUE (xml.contains (copyright));
    xml = xml.replace (copyright, "<credit page=\"1\"><credit-words default-x=\"70\" default-y=\"640\" font-size=\"10\" "
                                  "valign=\"top\">Edited from the first print</credit-words></credit>"
                                      + copyright);
    const juce::File noted = m_dir.getChildFile ("edition-note.musicxml");
    ASSERT_TRUE (noted.replaceWithText (xml));
    auto s = OpenFile (noted);
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetPageCount(), 2);
    DrawFirstPage (*s);
    const auto note = TextsNamed ("Edited from the first print");
    ASSERT_EQ (note.size(), 1u);
    EXPECT_GT (note[0].y, s->GetScreenPageHeight() * 0.5f) << "where the file puts it";
    const auto syllables = TextsNamed ("la");
    ASSERT_GT (syllables.size(), 8u);
    for (const auto& t : syllables)
        EXPECT_LT (t.y, note[0].y - note[0].size) << "a syllable at " << t.y;
}

// A lead sheet with the score's own title texts (no credits): the first chord symbol stands
// over a rehearsal mark, higher than the marks of a plain first staff. It keeps clear of the
// composer's and the tempo line that stand between the title and the first system.
TEST_F (MusicXMLPrintedMarksTest, MarksOverTheFirstStaffKeepClearOfTheTitleTexts)
{
    auto s = OpenFile (Fixture ("lead-sheet-title.musicxml"));
    ASSERT_NE (s, nullptr);
    const juce::Image page = DrawFirstPage (*s);
    const auto tempo = TextsNamed ("Medium Swing");
    const auto composer = TextsNamed ("Composer Name");
    ASSERT_EQ (tempo.size(), 1u);
    ASSERT_EQ (composer.size(), 1u);
    ASSERT_EQ (TextsNamed ("Intro").size(), 1u);
    const auto roots = TextsNamed ("G");
    ASSERT_EQ (roots.size(), 8u);
    const auto highest = std::min_element (roots.begin(), roots.end(), [] (const auto& a, const auto& b) { return a.y < b.y; });
    // a text's foot lies a quarter of its size under its baseline
    for (const auto* line : { &tempo[0], &composer[0] })
        EXPECT_GT (highest->y - highest->size, line->y + line->size * 0.25f) << line->text;
    ExpectPicture (*s, page, "lead-sheet-title", true);
}

// Forty parts of two measures: at the file's staff size the system is taller than the page.
// The staves shrink until every staff of it prints on the page.
TEST_F (MusicXMLPrintedMarksTest, ASystemTallerThanThePageShrinksToFitIt)
{
    auto s = OpenFile (Fixture ("forty-parts.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 40);
    ASSERT_EQ (s->GetLineCount(), 1);
    EXPECT_LT (s->GetTrack (0)->m_staffSize, 18) << "smaller than the file's";
    const juce::Image page = DrawFirstPage (*s);
    CLine* line = s->GetLine (0);
    const CPage* first = s->GetPage (0);
    const int foot = first->PageYToScreen (first->GetContentBottom());
    const int top = first->GetScreenTopMargin();
    for (int t = 0; t < 40; ++t)
    {
        SCOPED_TRACE (t);
        EXPECT_GT (line->GetStaff (t)->GetTopLineY (first, -1), top);
        EXPECT_LE (line->GetStaff (t)->GetBottomLineY (first, -1), foot);
    }
    EXPECT_EQ (TextsNamed ("Part 40").size(), 1u);
    ExpectPicture (*s, page, "forty-parts", true);
}

// A one-beat pickup, then measures 1 to 8 with a new system at measure 5, in two parts that
// both ask for numbers on each system: the second system shows the file's "5", once.
TEST_F (MusicXMLPrintedMarksTest, NumbersAfterAPickupCountAsTheFileDoesOncePerSystem)
{
    auto s = OpenFile (Fixture ("pickup-numbers.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 2);
    ASSERT_EQ (s->GetLine (1)->m_firstBar, 5);
    const juce::Image page = DrawFirstPage (*s);
    const auto fives = TextsNamed ("5");
    ASSERT_EQ (fives.size(), 1u) << "one number for the system of measure 5";
    const CStaff* top = s->GetLine (1)->GetStaff (0);
    EXPECT_LT (fives[0].y, top->GetTopLineY (s->GetLine (1)->GetPage(), -1)) << "above the top staff";
    EXPECT_TRUE (TextsNamed ("6").empty());
    ExpectPicture (*s, page, "pickup-numbers");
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
    const CStaff* onSecond = second->GetStaff (0);
    const CStaff* onThird = third->GetStaff (0);
    EXPECT_NEAR (threes[0].args[1], onSecond->GetStaffY (second->GetPage(), 0), onSecond->GetSpaceSize (s.get(), 0) * 2);
    EXPECT_NEAR (threes[1].args[1], onThird->GetStaffY (third->GetPage(), 0), onThird->GetSpaceSize (s.get(), 0) * 2);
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
