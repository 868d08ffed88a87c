// Imported marks printed inside their systems and nothing of them lost: an ending over three
// systems, a crescendo whose stop the file writes out of order, the lowest staff of a full
// page, a last ending never stopped, a tuplet counted in another value, the TAB clef of every
// system, notation and tablature staves of one part, verses over a staff and forty sung parts.
// Each small file's pages are drawn and the drawn records measured.
#include <algorithm>
#include <set>
#include "formats/MusicXMLTestSupport.h"
#include "formats/MusicXMLLooksSupport.h"
#include "items/CBeam.h"
#include "items/CEnding.h"
#include "items/CHairpin.h"
#include "items/CLyric.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"

namespace
{
class MusicXMLSystemBoundsTest : public MusicXMLLooksTest
{
protected:
    std::unique_ptr<CScore> OpenLayout (const char* name)
    {
        return OpenFile (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/layout").getChildFile (name));
    }
    // The calls named `name` the last drawn page made.
    std::vector<CRecordingArtist::TCall> CallsNamed (const char* name) const
    {
        std::vector<CRecordingArtist::TCall> out;
        for (const auto& c : m_calls)
            if (c.name == name)
                out.push_back (c);
        return out;
    }
    std::vector<TDrawnText> Glyphs (int code) const
    {
        std::vector<TDrawnText> out;
        for (const auto& t : m_texts)
            if (t.text.length() == 1 && (int) t.text[0] == code)
                out.push_back (t);
        return out;
    }
};
} // namespace

// A first ending from the last measure of the first system over the whole second and into the
// third: each system's part of its bracket lies within that system, the parts after the first
// starting after the clef, and only the first shows the number.
TEST_F (MusicXMLSystemBoundsTest, AnEndingOverThreeSystemsStaysInsideEachOfThem)
{
    auto s = OpenLayout ("ending-three-systems.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 3);
    DrawFirstPage (*s);
    const CPage* page = s->GetPage (0);
    int segments = 0;
    for (int l = 0; l < 3; ++l)
    {
        SCOPED_TRACE (l);
        const CLine* line = s->GetLine (l);
        const int top = line->GetStaff (0)->GetTopLineY (page, 0);
        const int above = top - (int) (line->GetStaff (0)->GetSpaceSize (s.get(), 0) * 6);
        for (const auto& c : CallsNamed ("DrawHLine"))
        {
            const float x1 = (float) std::min (c.args[1], c.args[3]), x2 = (float) std::max (c.args[1], c.args[3]), y = (float) c.args[2];
            if (y >= (float) top || y < (float) above)
                continue;
            ++segments;
            EXPECT_GE (x1, (float) line->GetStavesLeft() - 1.0f) << "past the system's start";
            EXPECT_LE (x2, (float) line->GetRight() + 1.0f) << "past the system's end";
        }
    }
    // the first ending's three parts and the second ending's one
    EXPECT_EQ (segments, 4);
    EXPECT_EQ (TextsNamed ("1").size(), 1u);
    EXPECT_EQ (TextsNamed ("2").size(), 1u);
}

// The stop is written after the start but, after a backup, at beat 1: the crescendo runs from
// beat 1 to beat 3 and opens to the right, inside its measure.
TEST_F (MusicXMLSystemBoundsTest, ACrescendoWhoseStopIsWrittenAfterItsStartOpensRightward)
{
    auto s = OpenLayout ("crescendo-stop-written-after.musicxml");
    ASSERT_NE (s, nullptr);
    const auto hairpins = TrackItemsByBar<CHairpin> (*s, HAIRPIN_OBJ);
    ASSERT_EQ (hairpins.size(), 1u);
    const auto& [bar, h] = hairpins[0];
    EXPECT_EQ (bar, 2);
    EXPECT_TRUE (h->IsCrescendo());
    EXPECT_EQ (h->GetClock(), 0);
    EXPECT_EQ (h->m_endBar, 0);
    EXPECT_GT (h->m_endSlot, h->m_slot);
    DrawFirstPage (*s);
    CBar* measure = s->GetBar (2);
    CTrkBar* tb = s->GetTrkBar (0, 2);
    TItemPlace at = PlaceOf (ChainOf (*tb), &gScreenArtist);
    TPoint a, b;
    h->GetEndPoints (at, a, b);
    EXPECT_LT (a.x, b.x);
    EXPECT_GE (a.x, measure->GetLeft());
    EXPECT_LE (b.x, measure->GetRight());
}

// Fourteen staves on one page, the lowest with notes on ledger lines far under it and a
// dynamic under those: all of it prints above the page's foot.
TEST_F (MusicXMLSystemBoundsTest, TheLowestStaffOfAFullPageKeepsWhatHangsUnderItOnThePage)
{
    auto s = OpenLayout ("orchestra-foot.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 14);
    ASSERT_EQ (s->GetPageCount(), 1);
    DrawFirstPage (*s);
    const CPage* page = s->GetPage (0);
    const float foot = (float) page->PageYToScreen (page->GetContentBottom());
    const auto ff = TextsNamed (juce::String::charToString ((juce::juce_wchar) 0xE52F));
    ASSERT_EQ (ff.size(), 1u) << "the contrabass's ff";
    EXPECT_LE (ff[0].y, foot);
    const CStaff* lowest = s->GetLine (0)->GetStaff (13);
    int below = 0;
    for (const auto& t : m_texts)
        if (t.IsGlyphIn (0xE0A0, 0xE0FF) && t.y > (float) lowest->GetBottomLineY (page, 0))
        {
            ++below;
            EXPECT_LE (t.y + t.size * 0.15f, foot) << "a head at " << t.x;
        }
    EXPECT_EQ (below, 16) << "every contrabass note hangs under its staff";
}

// A first ending, then a second one in the piece's last measure that the file starts and never
// stops: both print, the second open at its end.
TEST_F (MusicXMLSystemBoundsTest, ALastEndingTheFileNeverStopsPrints)
{
    auto s = OpenLayout ("ending-last.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 3);
    auto* second = static_cast<CEnding*> (s->GetBar (2)->GetEnding());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->GetText(), juce::String ("2."));
    EXPECT_EQ (second->m_kind, CJumper::kFinalEnding);
    EXPECT_EQ (second->GetSpan(), 1);
    EXPECT_EQ (second->m_endHeight, 0);
    DrawFirstPage (*s);
    EXPECT_EQ (TextsNamed ("1.").size(), 1u);
    EXPECT_EQ (TextsNamed ("2.").size(), 1u);
}

// Ten sixteenths in the time of two eighths (the file counts its 10:2 in eighths), then a
// quarter: the ten share the first beat, beamed under one bracket showing 10.
TEST_F (MusicXMLSystemBoundsTest, ATupletCountedInAnotherValueKeepsItsTimeAndBeam)
{
    auto s = OpenLayout ("tuplet-ten-two.musicxml");
    ASSERT_NE (s, nullptr);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 11u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ (notes[i]->GetClock(), (int) (48 * i)) << i;
    EXPECT_EQ (notes[10]->GetClock(), 480);
    const auto tuplets = TrackItems<CTuplet> (*s, TUPLET_OBJ);
    ASSERT_EQ (tuplets.size(), 1u);
    EXPECT_EQ (tuplets[0]->m_tupletTop, 10);
    EXPECT_EQ (TrackItems<CBeam> (*s, BEAM_OBJ).size(), 1u);
}

// Tablature over three systems: the TAB clef starts each of them.
TEST_F (MusicXMLSystemBoundsTest, TheTabClefStartsEverySystem)
{
    auto s = OpenLayout ("tab-systems.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 3);
    DrawFirstPage (*s);
    EXPECT_EQ (Glyphs (gPitchUtil.GetClefGlyph (13)).size(), 3u);
}

// A guitar part of a treble staff over a TAB staff: two tracks, the first a treble staff with
// its clef and notes, the second the tablature with its strings and frets, both printed.
TEST_F (MusicXMLSystemBoundsTest, ANotationStaffAndATabStaffOfOnePartPrintBoth)
{
    auto s = OpenLayout ("tab-with-notation.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 2);
    EXPECT_NE (s->GetTrack (0)->m_trackType, CTrack::kTablature);
    EXPECT_EQ (s->GetTrack (1)->m_trackType, CTrack::kTablature);
    EXPECT_EQ (TrackItems<CRawNote> (*s, NOTE_OBJ, 0).size(), 8u);
    EXPECT_EQ (TrackItems<CRawNote> (*s, NOTE_OBJ, 1).size(), 8u);
    DrawFirstPage (*s);
    EXPECT_EQ (Glyphs (gPitchUtil.GetClefGlyph (13)).size(), 1u);
    const CPage* page = s->GetPage (0);
    const CLine* line = s->GetLine (0);
    const int trebleBottom = line->GetStaff (0)->GetBottomLineY (page, 0), tabTop = line->GetStaff (1)->GetTopLineY (page, 0);
    ASSERT_LT (trebleBottom, tabTop);
    // the treble staff's heads stand on it, none under the tablature
    int heads = 0;
    for (const auto& t : m_texts)
        if (t.IsGlyphIn (0xE0A0, 0xE0FF))
        {
            ++heads;
            EXPECT_LT (t.y, (float) tabTop) << t.x;
        }
    EXPECT_EQ (heads, 8);
}

// Two voices of one staff each sing four verses: the upper voice's lines stand over the staff
// in order, the first highest, each clear of the next and of the stems; the lower voice's
// stand under it.
TEST_F (MusicXMLSystemBoundsTest, FourVersesOverAStaffStandOneAboveTheOther)
{
    auto s = OpenLayout ("verses-two-voices.musicxml");
    ASSERT_NE (s, nullptr);
    DrawFirstPage (*s);
    const CPage* page = s->GetPage (0);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float top = (float) st->GetTopLineY (page, 0);
    const char* const first[] = { "Sing", "Praise", "Come", "Hear" };
    float above = -1e9f;
    for (const char* w : first)
    {
        SCOPED_TRACE (w);
        const auto t = TextsNamed (w);
        ASSERT_EQ (t.size(), 1u);
        EXPECT_LT (t[0].y, top);
        EXPECT_GT (t[0].y - above, t[0].size * 0.9f) << "a line under the one before";
        above = t[0].y;
    }
    // the last verse over the stems: no stem's top stands in its letters
    const auto hear = TextsNamed ("Hear");
    ASSERT_EQ (hear.size(), 1u);
    int stems = 0;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    const TItemPlace at = PlaceOf (ChainOf (*tb), &gScreenArtist);
    for (CRawNote* n : TrackItems<CRawNote> (*s, NOTE_OBJ))
        if (n->GetVoice() == 0)
        {
            const TRect tip = n->GetExtraRect (at, -2);
            ASSERT_GT (tip.h, 0);
            ++stems;
            EXPECT_GT ((float) tip.y, hear[0].y) << "the stem at " << tip.x << " reaches into the last verse";
        }
    EXPECT_EQ (stems, 4);
    EXPECT_GT (TextsNamed ("ring")[0].y, (float) st->GetBottomLineY (page, 0));
}

// Forty sung parts shrink their staves to fit one page: their names and syllables shrink with
// them, and no syllable lies on a staff's lines.
TEST_F (MusicXMLSystemBoundsTest, FortyPartsNamesAndLyricsShrinkWithTheirStaves)
{
    auto s = OpenLayout ("forty-voices.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 40);
    ASSERT_EQ (s->GetLineCount(), 1);
    ASSERT_LT (s->GetTrack (0)->m_staffSize, 18) << "the staves shrank from the file's 18 points";
    DrawFirstPage (*s);
    const CPage* page = s->GetPage (0);
    const CLine* line = s->GetLine (0);
    const float space = line->GetStaff (0)->GetSpaceSize (s.get(), 0);
    std::set<juce::String> syllables;
    for (int t = 0; t < 40; ++t)
        for (const CLyric* l : TrackItems<CLyric> (*s, LYRIC_OBJ, t))
            syllables.insert (l->GetText());
    ASSERT_EQ (syllables.size(), 9u);
    int sung = 0;
    for (const auto& t : m_texts)
    {
        if (syllables.count (t.text) == 0)
            continue;
        ++sung;
        EXPECT_LT (t.size, space * 3.5f) << t.text;
        for (int k = 0; k < 40; ++k)
        {
            const float top = (float) line->GetStaff (k)->GetTopLineY (page, 0), bottom = (float) line->GetStaff (k)->GetBottomLineY (page, 0);
            const bool clear = t.y - t.size * 0.7f > bottom || t.y < top;
            EXPECT_TRUE (clear) << t.text << " at " << t.x << "," << t.y << " on staff " << k;
        }
    }
    EXPECT_EQ (sung, 320);
    const auto name = TextsNamed ("Voice 40");
    ASSERT_EQ (name.size(), 1u);
    EXPECT_LT (name[0].size, space * 4.0f);
}

// Pedal marks under a piano's lower staff and "simile" written at the first of them: the word
// stands clear of every pedal sign.
TEST_F (MusicXMLSystemBoundsTest, WordsAtAPedalMarkStandClearOfIt)
{
    auto s = OpenFile (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/imported/simile-pedal.musicxml"));
    ASSERT_NE (s, nullptr);
    DrawFirstPage (*s);
    const auto simile = TextsNamed ("simile");
    ASSERT_EQ (simile.size(), 1u);
    const juce::Rectangle<float> word (simile[0].x, simile[0].y - simile[0].size * 0.75f, simile[0].Width(), simile[0].size);
    int signs = 0;
    for (const auto& t : m_texts)
        if (t.IsGlyphIn (0xE650, 0xE6FF))
        {
            ++signs;
            const juce::Rectangle<float> sign (t.x, t.y - t.size * 0.3f, t.Width(), t.size * 0.3f);
            EXPECT_FALSE (word.intersects (sign)) << "sign " << (int) t.text[0] << " at " << t.x;
        }
    EXPECT_EQ (signs, 8) << "every pedal sign of the three measures";
}

// The same pedal marks: where the file lets the pedal up and presses it again at one note, the
// release sign stands before the "Ped." sign, not printed over it.
TEST_F (MusicXMLSystemBoundsTest, APedalLetUpAndPressedAtOneNoteShowsBothSigns)
{
    auto s = OpenFile (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/imported/simile-pedal.musicxml"));
    ASSERT_NE (s, nullptr);
    DrawFirstPage (*s);
    std::vector<juce::Rectangle<float>> ups, downs;
    for (const auto& t : m_texts)
        if (t.IsGlyphIn (0xE650, 0xE650) || t.IsGlyphIn (0xE655, 0xE655))
            (t.IsGlyphIn (0xE650, 0xE650) ? downs : ups).push_back ({ t.x, t.y - t.size * 0.3f, t.Width(), t.size * 0.3f });
    ASSERT_EQ (downs.size(), 4u);
    ASSERT_EQ (ups.size(), 4u);
    int before = 0;
    for (const auto& up : ups)
        for (const auto& down : downs)
        {
            EXPECT_FALSE (up.intersects (down)) << "release at " << up.getX() << ", press at " << down.getX();
            if (up.getRight() <= down.getX() && down.getX() - up.getRight() < up.getWidth())
                ++before;
        }
    EXPECT_EQ (before, 3) << "the three changes: each release just before its press";
}
