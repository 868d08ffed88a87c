// Lead-sheet pages as a musician reads them: marks at one place stacked clear of each other and
// of the staff, a pickup's beams and slurs, the dots of rhythm slashes, chord symbols spelled
// as the file names them, measure numbers after an implicit measure, titles that fit the page,
// dynamics and lines clear of the notes and lines, and no placeholder under a file's title.
// Each small file is drawn through the recording artist; the tests read what it drew.
#include <algorithm>
#include "formats/MusicXMLTestSupport.h"
#include "formats/MusicXMLLooksSupport.h"
#include "items/CBeam.h"
#include "items/CDynamic.h"
#include "items/CGuitarFrame.h"
#include "items/CHairpin.h"
#include "items/CSlur.h"
#include "items/CTextJumper.h"
#include "score/CBar.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"

namespace
{
class MusicXMLLeadSheetTest : public MusicXMLLooksTest
{
protected:
    std::unique_ptr<CScore> OpenSheet (const char* name)
    {
        return OpenFile (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/leadsheet").getChildFile (name));
    }
    std::vector<TDrawnText> TextsWith (const juce::String& part) const
    {
        std::vector<TDrawnText> out;
        for (const auto& t : m_texts)
            if (t.text.contains (part))
                out.push_back (t);
        return out;
    }
    std::vector<CRecordingArtist::TCall> Calls (const char* name) const
    {
        std::vector<CRecordingArtist::TCall> out;
        for (const auto& c : m_calls)
            if (c.name == name)
                out.push_back (c);
        return out;
    }
    // A drawn text's box: its baseline and the font's height over it (descenders left out).
    static TRect Box (const TDrawnText& t) { return { (int) t.x, (int) (t.y - t.size), (int) t.Width(), (int) t.size }; }
    static bool Meet (const TRect& a, const TRect& b)
    {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    void ExpectToCodaClear (bool entered);
    void ExpectLyricsClearOfChords (CScore& s);
};
} // namespace

// "Intro" and the metronome mark of one measure stand one over the other, not in one box; the
// mark the file puts under the staff prints under it, clear of the rest; the one over a segno
// stands over the sign. None of them reaches the staff's lines.
TEST_F (MusicXMLLeadSheetTest, MarksAtOnePlaceStackClearOfEachOtherAndOfTheStaff)
{
    auto s = OpenSheet ("rehearsal-tempo.musicxml");
    ASSERT_NE (s, nullptr);
    DrawFirstPage (*s);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const CPage* p = s->GetPage (0);
    const float top = (float) st->GetTopLineY (p, 0), bottom = (float) st->GetBottomLineY (p, 0);
    const auto intro = TextsWith ("Intro"), tempo = TextsWith ("200");
    ASSERT_EQ (intro.size(), 1u);
    ASSERT_EQ (tempo.size(), 1u);
    EXPECT_FALSE (Meet (Box (intro[0]), Box (tempo[0]))) << "Intro at " << intro[0].y << ", the tempo at " << tempo[0].y;
    EXPECT_LT (intro[0].y, top);
    EXPECT_LT (tempo[0].y, top);
    const auto a = TextsWith ("A"), b = TextsWith ("B");
    ASSERT_EQ (a.size(), 1u);
    ASSERT_EQ (b.size(), 1u);
    EXPECT_GT (a[0].y - a[0].size, bottom) << "the mark placed below hangs under the staff";
    EXPECT_LT (b[0].y, top);
    const auto segno = Glyphs (0xE047);
    ASSERT_EQ (segno.size(), 1u);
    EXPECT_LT (b[0].y, segno[0].y - segno[0].size * 0.5f) << "over the segno";
}

// A pickup of two beamed, slurred eighths keeps its beam and its slur: no flag is drawn.
TEST_F (MusicXMLLeadSheetTest, APickupKeepsItsBeamAndSlur)
{
    auto s = OpenSheet ("pickup-beams.musicxml");
    ASSERT_NE (s, nullptr);
    const auto beams = TrackItemsByBar<CBeam> (*s, BEAM_OBJ);
    const auto slurs = TrackItemsByBar<CSlur> (*s, SLUR_OBJ);
    ASSERT_EQ (beams.size(), 2u);
    ASSERT_EQ (slurs.size(), 2u);
    EXPECT_EQ (beams[0].first, 0);
    EXPECT_EQ (slurs[0].first, 0);
    DrawFirstPage (*s);
    EXPECT_TRUE (Glyphs (0xE240).empty() && Glyphs (0xE241).empty()) << "a flag drawn on a beamed eighth";
    EXPECT_EQ (Calls ("DrawCurve").size(), 2u);
}

// A pickup's staff that only rests shows the rest the file writes, an eighth, not a whole rest
// that would claim a whole bar; so too when the file does not call the measure implicit. A full
// measure that only rests still shows the measure's own whole rest.
TEST_F (MusicXMLLeadSheetTest, APickupThatOnlyRestsShowsItsOwnRest)
{
    const juce::String xml = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/leadsheet/pickup-rest.musicxml").loadFileAsString();
    const juce::String implicit = "<measure number=\"0\" implicit=\"yes\">";
    ASSERT_TRUE (xml.contains (implicit));
    const juce::File plain = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("pickup-rest-numbered.musicxml");
    ASSERT_TRUE (plain.replaceWithText (xml.replace (implicit, "<measure number=\"1\">")));
    for (const juce::File& f : { juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/leadsheet/pickup-rest.musicxml"), plain })
    {
        SCOPED_TRACE (f.getFileName());
        auto s = OpenFile (f);
        ASSERT_NE (s, nullptr);
        ASSERT_EQ (s->GetNumBars(), 3);
        DrawFirstPage (*s);
        const auto eighths = Glyphs (0xE4E6), wholes = Glyphs (0xE4E3);
        ASSERT_EQ (eighths.size(), 1u) << "the pickup's eighth rest";
        ASSERT_EQ (wholes.size(), 1u) << "the last measure's rest only";
        EXPECT_LT (eighths[0].x, wholes[0].x);
    }
}

// Rhythm slashes with stems down keep their dots, after the slash: the dotted half and the
// dotted quarter show one dot each, clear of their slashes.
TEST_F (MusicXMLLeadSheetTest, RhythmSlashesKeepTheirDots)
{
    auto s = OpenSheet ("slash-dots.musicxml");
    ASSERT_NE (s, nullptr);
    DrawFirstPage (*s);
    std::vector<TDrawnText> slashes;
    for (const auto& t : m_texts)
        if (t.IsGlyphIn (0xE100, 0xE103))
            slashes.push_back (t);
    const auto dots = Glyphs (0xE1E7);
    ASSERT_EQ (slashes.size(), 6u);
    ASSERT_EQ (dots.size(), 2u);
    std::sort (slashes.begin(), slashes.end(), [] (const TDrawnText& l, const TDrawnText& r) { return l.x < r.x; });
    for (const auto& d : dots)
    {
        const auto before = std::find_if (slashes.rbegin(), slashes.rend(), [&] (const TDrawnText& sl) { return sl.x < d.x; });
        ASSERT_NE (before, slashes.rend());
        EXPECT_GE (d.x, before->x + before->Width()) << "the dot at " << d.x << " inside the slash at " << before->x;
    }
}

// C with a flattened fifth keeps its root (no "B5"); the file's "+7" keeps its plus; the "o" of
// "no3" is a letter, not the diminished circle.
TEST_F (MusicXMLLeadSheetTest, ChordSymbolsKeepTheirRootsSignsAndLetters)
{
    auto s = OpenSheet ("chord-degrees.musicxml");
    ASSERT_NE (s, nullptr);
    const auto chords = TrackItems<CGuitarFrame> (*s, GUITARFRAME_OBJ);
    ASSERT_EQ (chords.size(), 5u);
    EXPECT_EQ (chords[0]->root % 12, 0) << "the flattened fifth's chord is on C";
    DrawFirstPage (*s);
    EXPECT_TRUE (Glyphs (0xE870).empty()) << "a diminished circle drawn";
    EXPECT_EQ (Glyphs ('+').size(), 1u);
    EXPECT_TRUE (Glyphs ('B').empty());
    EXPECT_EQ (Glyphs ('C').size(), 1u);
}

// The half of a measure split at a repeat is not counted: the measures after it are 4 and 5,
// and it shows no number of its own.
TEST_F (MusicXMLLeadSheetTest, AnImplicitMeasureIsNotCounted)
{
    auto s = OpenSheet ("implicit-numbers.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 6);
    DrawFirstPage (*s);
    std::vector<std::pair<float, juce::String>> numbers;
    for (const auto& t : m_texts)
        if (t.text.containsOnly ("0123456789") && t.text.isNotEmpty() && t.size < 40)
            numbers.emplace_back (t.x, t.text);
    std::sort (numbers.begin(), numbers.end());
    juce::StringArray shown;
    for (const auto& n : numbers)
        shown.add (n.second);
    EXPECT_EQ (shown.joinIntoString (" "), "1 2 3 4 5");
}

// A long title centred at 24 points is set smaller to fit between the margins; the composer's
// line prints at the size the file gives. The score's own large title style fits as well.
TEST_F (MusicXMLLeadSheetTest, TitlesFitThePage)
{
    for (const char* name : { "long-title.musicxml", "long-work-title.musicxml" })
    {
        SCOPED_TRACE (name);
        auto s = OpenSheet (name);
        ASSERT_NE (s, nullptr);
        DrawFirstPage (*s);
        const TRect R = s->GetPage (0)->GetPrintableRect();
        const auto title = TextsWith ("Wonderful");
        ASSERT_EQ (title.size(), 1u);
        EXPECT_GE (title[0].x, (float) R.x - 1);
        EXPECT_LE (title[0].x + title[0].Width(), (float) (R.x + R.w) + 1);
    }
    auto s = OpenSheet ("long-title.musicxml");
    DrawFirstPage (*s);
    const auto composer = TextsWith ("Somebody");
    ASSERT_EQ (composer.size(), 1u);
    // the size printed: the drawn size in points, drawn 1.3 times as tall, at the print scale
    const float points = composer[0].size / s->ScaleToScreenF (1.0f);
    EXPECT_NEAR (points * kFontHeightFactor * (float) s->m_printPct / 100.0f, 10.0f, 0.75f);
}

// A dynamic under a note on ledger lines stands half a space clear of it; wedges over the staff
// stay over its top line; "dim." and "ritard." draw their dashes on to where they stop.
TEST_F (MusicXMLLeadSheetTest, DynamicsAndLinesStandClearOfNotesAndLines)
{
    auto s = OpenSheet ("dynamics-lines.musicxml");
    ASSERT_NE (s, nullptr);
    CTrkBar* tb = s->GetTrkBar (0, 0);
    const TItemPlace place = PlaceOf (ChainOf (*tb), &gScreenArtist);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float space = st->GetSpaceSize (s.get(), 0);
    const auto dynamics = TrackItems<CDynamic> (*s, DYNAMIC_OBJ);
    ASSERT_EQ (dynamics.size(), 1u);
    const TRect dyn = dynamics[0]->GetRect (place);
    const CRawNote* low = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
        if (low == nullptr)
            low = static_cast<const CRawNote*> (it);
    ASSERT_NE (low, nullptr);
    const TRect note = const_cast<CRawNote*> (low)->GetRect (place);
    EXPECT_GE (dyn.y - (note.y + note.h), (int) (space / 2) - 1) << "the dynamic under the ledger-line note";

    DrawFirstPage (*s);
    const float top = (float) st->GetTopLineY (s->GetPage (0), 0);
    const auto hairpins = TrackItems<CHairpin> (*s, HAIRPIN_OBJ);
    int wedges = 0;
    for (CHairpin* h : hairpins)
        if (! h->UsesText())
        {
            ++wedges;
            CTrkBar* htb = nullptr;
            for (int b = 0; b < s->GetNumBars() && htb == nullptr; ++b)
                for (CScoreItem* it = nullptr; s->GetTrkBar (0, b)->GetNextItem (it, HAIRPIN_OBJ);)
                    if (it == h)
                        htb = s->GetTrkBar (0, b);
            ASSERT_NE (htb, nullptr);
            const TRect r = h->GetRect (PlaceOf (ChainOf (*htb), &gScreenArtist));
            EXPECT_LT ((float) (r.y + r.h), top) << "a wedge over the staff reaches its lines";
        }
    EXPECT_EQ (wedges, 2);
    // each text's dashes: lines after it on its letters' middle, three spaces long at least
    // (a written diminuendo draws its dashes one by one)
    for (const char* words : { "dim.", "ritard." })
    {
        SCOPED_TRACE (words);
        const auto t = TextsWith (words);
        ASSERT_EQ (t.size(), 1u);
        float reach = 0;
        int dashes = 0;
        for (const auto& c : m_calls)
            if ((c.name == "DrawLine" || c.name == "DrawDashedLine") && c.args.size() >= 4 && c.args[1] == c.args[3]
                && c.args[0] >= t[0].x + t[0].Width() - 1 && std::abs ((float) c.args[1] - (t[0].y - space / 2)) < space)
            {
                ++dashes;
                reach = std::max (reach, (float) c.args[2] - (t[0].x + t[0].Width()));
            }
        EXPECT_GT (dashes, 0);
        EXPECT_GT (reach, 3 * space);
    }
}

// On screen an empty title field shows its grey placeholder only where nothing stands: the
// file's title, a text of the page, covers it.
TEST_F (MusicXMLLeadSheetTest, NoPlaceholderUnderAnImportedTitle)
{
    gPrefs.m_bShowTitleHolders = 1;
    auto s = OpenSheet ("long-title.musicxml");
    ASSERT_NE (s, nullptr);
    gFlags[kFlagPageImage] = 0; // drawn as the view draws it
    DrawFirstPage (*s);
    EXPECT_FALSE (TextsWith ("[Copyright]").empty()) << "the placeholders show on screen";
    EXPECT_EQ (TextsWith ("Wonderful").size(), 1u);
    EXPECT_TRUE (TextsWith ("[Title]").empty());
}

// Broken or unusual files: dashes that never stop leave their words without a line, a stop
// without a start changes nothing, and an implicit last measure (nothing after it to number)
// is read as any other.
TEST_F (MusicXMLLeadSheetTest, DashesWithoutTheirEndAndAnImplicitLastMeasureAreRead)
{
    const juce::String dashes = "<direction placement=\"above\"><direction-type><words>rit.</words></direction-type>"
                                "<direction-type><dashes type=\"start\" number=\"3\"/></direction-type></direction>";
    const juce::String stray = "<direction><direction-type><dashes type=\"stop\" number=\"5\"/></direction-type></direction>";
    const juce::String text = OnePart ("<measure number=\"1\"><print><measure-numbering>measure</measure-numbering></print>" + Attr() + dashes
                                       + Note ("C", 5, 4, "whole") + "</measure><measure number=\"X\" implicit=\"yes\">" + stray
                                       + Note ("D", 5, 2, "half") + "</measure>");
    auto s = OpenFile (Write ("broken.musicxml", text));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 2);
    DrawFirstPage (*s);
    const auto rit = TextsWith ("rit.");
    ASSERT_EQ (rit.size(), 1u);
    int lines = 0;
    for (const auto& c : m_calls)
        lines += c.name == "DrawDashedLine" && c.args.size() >= 4 && std::abs ((float) c.args[1] - rit[0].y) < rit[0].size * 2 ? 1 : 0;
    EXPECT_EQ (lines, 0) << "a line drawn on from the words";
    EXPECT_EQ (TextsWith ("2").size(), 0u) << "the implicit measure shows no number";
}

// "To Coda" at the end of a measure whose last eighth has a chord symbol stands clear of it,
// and of every other text of the page: read from the file, and entered in the measure as the
// navigation marker's dialog enters it (inserted, then risen over the measure's chord symbols).
TEST_F (MusicXMLLeadSheetTest, ToCodaStandsClearOfTheChordSymbolUnderIt)
{
    for (const bool entered : { false, true })
    {
        SCOPED_TRACE (entered ? "entered" : "read");
        ExpectToCodaClear (entered);
    }
}

void MusicXMLLeadSheetTest::ExpectToCodaClear (bool entered)
{
    const juce::File fixture = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/leadsheet/tocoda-chord.musicxml");
    std::unique_ptr<CScore> s;
    if (! entered)
        s = OpenSheet ("tocoda-chord.musicxml");
    else
    {
        // the file without its To Coda, which the marker's insertion adds at the measure's end
        juce::String text = fixture.loadFileAsString();
        const int from = text.indexOf ("<direction placement=\"above\">\n        <direction-type><words>To Coda");
        const int to = text.indexOf (from, "</direction>") + 12;
        ASSERT_GT (from, 0);
        text = text.substring (0, from) + text.substring (to);
        const juce::File plain = m_dir.getChildFile ("chords.musicxml");
        ASSERT_TRUE (plain.replaceWithText (text));
        s = OpenFile (plain);
        ASSERT_NE (s, nullptr);
        CTextJumper toCoda;
        toCoda.InitJumper (CJumper::kToCoda, LayoutContextOf (s.get(), &gScreenArtist, {}));
        auto* placed = static_cast<CTextJumper*> (s->GetBar (1)->InsertItem (&toCoda));
        ASSERT_NE (placed, nullptr);
        placed->RiseOverChords (*s->GetBar (1), &gScreenArtist);
        s->Renumber (false);
        s->LinkJumpers();
    }
    ASSERT_NE (s, nullptr);
    DrawFirstPage (*s);
    const auto toCoda = TextsWith ("To Coda");
    ASSERT_EQ (toCoda.size(), 1u);
    const auto g = TextsWith ("G");
    ASSERT_FALSE (g.empty()) << "the chord symbol G7 was not drawn";
    int others = 0;
    for (const auto& t : m_texts)
        if (! t.text.contains ("To Coda") && t.text.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
        {
            ++others;
            EXPECT_FALSE (Meet (Box (toCoda[0]), Box (t))) << "\"" << t.text << "\" at " << t.x << "," << t.y << "; To Coda at " << toCoda[0].x << "," << toCoda[0].y;
        }
    EXPECT_GE (others, 4);
}

// A lead sheet that breaks its own systems: the two verses under a system's low notes stand
// clear of the chord symbols the next system raises over its high first notes, as the file
// breaks them and after a break entered in the program (the systems then hold other measures
// and need other room).
TEST_F (MusicXMLLeadSheetTest, LyricsStandClearOfTheNextSystemsChordSymbols)
{
    auto s = OpenSheet ("close-systems.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 4);
    ExpectLyricsClearOfChords (*s);
    s->SetBarBreak (LayoutContextOf (s.get(), &gScreenArtist, m_modes), 2, 0, 0, 0);
    ASSERT_EQ (s->GetLineCount(), 5);
    ASSERT_EQ (s->GetLine (4)->m_firstBar, 6);
    ExpectLyricsClearOfChords (*s);
}

void MusicXMLLeadSheetTest::ExpectLyricsClearOfChords (CScore& s)
{
    ASSERT_EQ (s.GetPageCount(), 1);
    DrawFirstPage (s);
    const juce::StringArray verses = juce::StringArray::fromTokens ("sing a song of morning light and evening hold the day in open hands let go", " ", "");
    std::vector<TDrawnText> lyrics, chords;
    for (const auto& t : m_texts)
        if (verses.contains (t.text))
            lyrics.push_back (t);
        else if (t.text.isNotEmpty() && t.text.containsOnly ("ABCDEFGm7"))
            chords.push_back (t); // a chord symbol's root and its letters, one by one
    ASSERT_EQ (lyrics.size(), 64u);
    ASSERT_EQ (chords.size(), 16u);
    // the letters' ink: a lyric's descenders, a chord symbol's capitals
    const auto ink = [] (const TDrawnText& t) {
        const juce::Font f = MakeFontFromIndex (gFontNames, t.font, t.style, t.size);
        return TRect { (int) t.x, (int) (t.y - f.getAscent()), (int) t.Width(), (int) (f.getAscent() + f.getDescent()) };
    };
    for (const auto& l : lyrics)
        for (const auto& c : chords)
            EXPECT_FALSE (Meet (ink (l), ink (c))) << "\"" << l.text << "\" at " << l.x << "," << l.y << " on the chord symbol \"" << c.text << "\" at " << c.x << "," << c.y;
}
