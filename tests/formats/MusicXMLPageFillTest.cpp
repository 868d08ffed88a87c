// Imported scores of several pages: what each page holds stays above its foot, later pages
// start at their top, full pages are spread down to the foot, and a short last system ends
// where its music ends.
#include <algorithm>
#include "formats/MusicXMLLooksSupport.h"
#include "items/CLyric.h"
#include "score/CBar.h"

namespace
{
class MusicXMLPageFillTest : public MusicXMLLooksTest
{
protected:
    std::unique_ptr<CScore> OpenPages (const char* name)
    {
        return OpenFile (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/pages").getChildFile (name));
    }

    // The whole page, written for review and compared with the reviewed picture.
    void ExpectPagePicture (const juce::Image& page, const char* name)
    {
        const juce::File out = OutputFile (juce::String ("musicxml-pages-") + name + ".png");
        out.deleteFile();
        {
            juce::FileOutputStream stream (out);
            ASSERT_TRUE (stream.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (page, stream));
        }
        ExpectMatchesReference (page, out,
                                juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/pages").getChildFile (juce::String (name) + ".png"),
                                48, 200);
    }

    static int LyricCount (CScore& s) { return (int) TrackItems<CLyric> (s, LYRIC_OBJ).size(); }
};
} // namespace

// One voice with two verses under its staff, 60 measures over three pages.
TEST_F (MusicXMLPageFillTest, EveryLyricLineOfASongStandsAboveThePageFootAndLaterPagesStartAtTheTop)
{
    auto s = OpenPages ("song.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetPageCount(), 3);
    ASSERT_EQ (LyricCount (*s), 480);
    int drawn = 0;
    juce::Image second;
    for (int p = 0; p < s->GetPageCount(); ++p)
    {
        SCOPED_TRACE (p);
        const juce::Image image = DrawPage (*s, p);
        if (p == 1)
            second = image;
        CPage* page = s->GetPage (p);
        const float foot = (float) page->PageYToScreen (page->GetContentBottom());
        for (const TDrawnText& t : m_texts)
        {
            if (t.text.length() < 2 && ! t.text.containsOnly ("a"))
                continue; // glyphs of the music font
            ++drawn;
            // the baseline and the letters' descent
            const float descent = MakeFontFromIndex (gFontNames, t.font, t.style, t.size).getDescent();
            EXPECT_LE (t.y + descent, foot + 0.5f) << t.text.toRawUTF8();
        }
        if (p > 0)
        {
            // a page after the first begins its music near its top: its first system is not
            // held down by the distance that clears lyrics above it
            EXPECT_LE (page->GetFirstLine()->m_baseY, s->m_engraver.systemSpace);
        }
    }
    EXPECT_GE (drawn, 480);
    ExpectPagePicture (second, "song-2");
}

// Voice and piano, three staves a system: the first page's systems are spread down the page.
TEST_F (MusicXMLPageFillTest, AFullPageOfSystemsIsSpreadDownToItsFoot)
{
    auto s = OpenPages ("voice-and-piano.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetPageCount(), 2);
    CPage* page = s->GetPage (0);
    ASSERT_GE (page->m_numLines, 3);
    CLine* last = s->GetLine (page->m_topLine + page->m_numLines - 1);
    const int limit = page->GetContentBottom() - 400;
    // the room under the last system went between the systems and their staves
    const int room = limit - last->GetBottomExtent (LayoutContextOf (last->m_pScore, &gScreenArtist, {}));
    EXPECT_GE (room, -50);
    EXPECT_LE (room, 600);
    // the systems stand evenly apart
    std::vector<int> gaps;
    for (int k = 1; k < page->m_numLines; ++k)
        gaps.push_back (s->GetLine (page->m_topLine + k)->m_baseY - s->GetLine (page->m_topLine + k - 1)->m_baseY);
    ASSERT_EQ ((int) gaps.size(), page->m_numLines - 1);
    for (int g : gaps)
        EXPECT_NEAR (g, gaps[0], 300);
    ExpectPagePicture (DrawPage (*s, 0), "voice-and-piano-1");
}

// Nine measures of eighths: two full systems and a last one of one measure, whose syllables and
// words need more room than its notes.
TEST_F (MusicXMLPageFillTest, AShortLastSystemEndsWhereItsMusicEndsWithRoomForItsWords)
{
    auto s = OpenPages ("short-last-system.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 3);
    CLine* above = s->GetLine (1);
    CLine* last = s->GetLine (2);
    ASSERT_EQ (last->m_numBars, 1);
    CBar* only = s->GetBar (last->m_firstBar);
    // the staff ends at the final barline, well short of the right margin
    const int barRight = only->GetRight();
    EXPECT_NEAR (last->GetStaff (0)->GetRight (last->GetPage()), barRight, 2);
    EXPECT_LT (barRight, above->GetStaff (0)->GetRight (above->GetPage()) * 4 / 5);
    // the full systems still reach the right margin
    EXPECT_EQ (above->GetStaff (0)->GetRight (above->GetPage()), s->GetBar (above->m_firstBar + above->m_numBars - 1)->GetRight());
    const juce::Image page = DrawPage (*s, 0);
    // no two of the last system's words and syllables on one line print over each other
    const float top = (float) last->GetStaff (0)->GetTopLineY (last->GetPage(), 0) - 60.0f;
    const float bottom = (float) last->GetStaff (0)->GetBottomLineY (last->GetPage(), 0) + 60.0f;
    std::vector<TDrawnText> words;
    for (const TDrawnText& t : m_texts)
        if (t.y > top && t.y < bottom && (t.text.length() >= 2 || t.text == "a"))
            words.push_back (t);
    ASSERT_EQ ((int) words.size(), 6);
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j)
        {
            const TDrawnText& a = words[i];
            const TDrawnText& b = words[j];
            if (std::abs (a.y - b.y) >= a.size / 2)
                continue;
            const bool apart = a.x + a.Width() <= b.x || b.x + b.Width() <= a.x;
            EXPECT_TRUE (apart) << a.text.toRawUTF8() << " on " << b.text.toRawUTF8();
        }
    ExpectPicture (*s, page, "short-last-system", "musicxml/pages");
}

// The song again: a later page takes as many systems as fit under a first system at its top,
// and its systems are spread evenly until the last one ends at the foot; the last page, with
// room to spare, keeps the distances the systems had.
TEST_F (MusicXMLPageFillTest, TheFullPagesOfASongAreSpreadToTheirFootAndItsLastPageIsNot)
{
    auto s = OpenPages ("song.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetPageCount(), 3);
    // page 0 has the title above its first system; page 1 starts at its top
    EXPECT_EQ (s->GetPage (0)->m_numLines, 6);
    EXPECT_EQ (s->GetPage (1)->m_numLines, 6);
    auto gapsOf = [&s] (const CPage& page) {
        std::vector<int> gaps;
        for (int k = 1; k < page.m_numLines; ++k)
            gaps.push_back (s->GetLine (page.m_topLine + k)->m_baseY - s->GetLine (page.m_topLine + k - 1)->m_baseY);
        return gaps;
    };
    for (int p = 0; p < 2; ++p)
    {
        SCOPED_TRACE (p);
        CPage* page = s->GetPage (p);
        const CLine* last = s->GetLine (page->m_topLine + page->m_numLines - 1);
        // down to the foot: within its last 400 units, a system that fits there taken too
        const int limit = page->GetContentBottom() - 400;
        const int reach = last->GetBottomExtent (LayoutContextOf (last->m_pScore, &gScreenArtist, {}));
        EXPECT_GE (reach, limit - 50);
        EXPECT_LE (reach, page->GetContentBottom());
        const std::vector<int> gaps = gapsOf (*page);
        ASSERT_EQ ((int) gaps.size(), page->m_numLines - 1);
        for (int g : gaps)
            EXPECT_NEAR (g, gaps[0], 8);
    }
    CPage* lastPage = s->GetPage (2);
    ASSERT_GE (lastPage->m_numLines, 2);
    const std::vector<int> spread = gapsOf (*s->GetPage (1)), natural = gapsOf (*lastPage);
    ASSERT_EQ ((int) natural.size(), lastPage->m_numLines - 1);
    for (int g : natural)
        EXPECT_LT (g, spread[0] - 100) << "the last page is not stretched";
    const CLine* end = s->GetLine (lastPage->m_topLine + lastPage->m_numLines - 1);
    EXPECT_GT (lastPage->GetContentBottom() - 400 - end->GetBottomExtent (LayoutContextOf (end->m_pScore, &gScreenArtist, {})), natural[0]);
}

// Four staves a system and no layout in the file: the systems after the first stand the
// program's system distance apart, not the room the first keeps under the title, and the
// first page holds the three of them.
TEST_F (MusicXMLPageFillTest, SystemsAfterTheFirstStandTheSystemDistanceApart)
{
    auto s = OpenPages ("quartet.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 3);
    EXPECT_EQ (s->GetPageCount(), 1);
    EXPECT_EQ (s->GetPage (0)->m_numLines, 3);
    EXPECT_GT (s->GetLine (0)->GetVOffset(), s->m_engraver.systemSpace) << "room under the title";
    std::vector<int> distances;
    for (int l = 1; l < s->GetLineCount(); ++l)
        if (const CLine* line = s->GetLine (l); line->m_bFirstOnPage == 0)
            distances.push_back (line->GetVOffset());
    const int between = s->m_engraver.systemSpace;
    EXPECT_EQ (distances, (std::vector<int> { between, between }));
    ExpectPagePicture (DrawPage (*s, 0), "quartet-1");
}

// Forty-five whole notes, the key changing in every measure (up to seven sharps or flats), and
// no break in the file: each system holds the measures that fit after its own opening (clef and
// key), and the systems are filled evenly: none is overfull, none is left half empty.
TEST_F (MusicXMLPageFillTest, SystemsOfManyKeyChangesAreFilledEvenlyAfterTheirOpenings)
{
    auto s = OpenPages ("key-changes.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 45);
    ASSERT_GE (s->GetLineCount(), 3);
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, {});
    for (int l = 0; l < s->GetLineCount(); ++l)
    {
        SCOPED_TRACE (l);
        const CLine* line = s->GetLine (l);
        EXPECT_EQ (line->m_bOverfull, 0);
        int used = 0;
        for (int i = 0; i < line->m_numBars; ++i)
            used += MulDiv (s->GetBar (line->m_firstBar + i)->GetMinWidth (lc), line->m_maxSpacing, 100);
        EXPECT_GT (used * 3, (line->m_width - line->m_indent) * 2) << "filled to " << used << " of " << line->m_width - line->m_indent;
    }
    ExpectPagePicture (DrawPage (*s, 0), "key-changes-1");
}

// Twelve measures of eighths and no break in the file: the systems they need share them out
// evenly, the last not left with a lone measure.
TEST_F (MusicXMLPageFillTest, MeasuresAreSharedOutEvenlyOverTheSystemsTheyNeed)
{
    auto s = OpenPages ("twelve-measures.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 12);
    std::vector<int> sizes;
    for (int l = 0; l < s->GetLineCount(); ++l)
        sizes.push_back (s->GetLine (l)->m_numBars);
    ASSERT_GE (sizes.size(), 2u);
    EXPECT_LE (*std::max_element (sizes.begin(), sizes.end()) - *std::min_element (sizes.begin(), sizes.end()), 1);
}

// Ten measures of mixed values, syllables and key and time changes, no breaks in the file (a
// measure of sixteenths and syllables wider than a system stands alone): the first system runs
// over once the time shown in advance at its end is measured and is broken again. That break
// is the layout's own: the measures are still shared out across it (no half-note measure alone
// on a system stretched to the margin), and the score keeps no break the file did not ask for.
TEST_F (MusicXMLPageFillTest, ABreakAddedForAnOverfullSystemIsTheLayoutsOwn)
{
    auto s = OpenPages ("held-breaks.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 10);
    ASSERT_GE (s->GetLineCount(), 4);
    for (int b = 0; b < s->GetNumBars(); ++b)
        EXPECT_EQ (s->GetBar (b)->m_lineBreak, 0) << "measure " << b + 1;
    std::vector<int> sizes;
    for (int l = 0; l < s->GetLineCount(); ++l)
        sizes.push_back (s->GetLine (l)->m_numBars);
    ASSERT_EQ ((int) sizes.size(), s->GetLineCount());
    // the five measures up to the second key change share the first two systems
    EXPECT_EQ (sizes[0] + sizes[1], 5);
    EXPECT_GE (sizes[1], 2);
    EXPECT_EQ (s->GetLine (0)->m_bOverfull, 0);
    EXPECT_EQ (s->GetLine (1)->m_bOverfull, 0);
}
