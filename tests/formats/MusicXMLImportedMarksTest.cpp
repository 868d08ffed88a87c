// Marks a MusicXML file holds that the score has items for: read into those items and drawn
// where a player looks for them. One small file per mark, its first page compared with a
// reviewed picture.
#include <algorithm>
#include "formats/MusicXMLTestSupport.h"
#include "formats/MusicXMLLooksSupport.h"
#include "items/CBeam.h"
#include "items/CExpression.h"
#include "items/CGuitarFrame.h"
#include "items/CNote.h"
#include "items/COttava.h"
#include "items/CRest.h"
#include "items/CText.h"
#include "items/CTuplet.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/TMeter.h"

namespace
{
class MusicXMLImportedMarksTest : public MusicXMLLooksTest
{
protected:
    std::unique_ptr<CScore> OpenImported (const char* name)
    {
        return OpenFile (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/imported").getChildFile (name));
    }
    void ExpectImportedPicture (CScore& s, const juce::Image& page, const char* name)
    {
        ExpectPicture (s, page, name, "musicxml/imported");
    }
    static std::vector<std::pair<int, CText*>> RehearsalMarks (CScore& s)
    {
        std::vector<std::pair<int, CText*>> out;
        for (int b = 0; b < s.GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s.GetBar (b)->GetNextItem (it, 0);)
                if (it->IsRehearsal())
                    out.emplace_back (b, static_cast<CText*> (it));
        return out;
    }
    static std::vector<int> MarkTypes (const CRawHead* item)
    {
        std::vector<int> types;
        for (int i = 0; i < item->GetNumMarks(); ++i)
            if (const TMark* m = item->GetMark (i))
                types.push_back (m->type);
        std::sort (types.begin(), types.end());
        return types;
    }
};
} // namespace

// Two parts both give "A" at the first measure; only the first gives "B" at the third.
TEST_F (MusicXMLImportedMarksTest, RehearsalMarksStandBoxedOverTheSystemOncePerMeasure)
{
    auto s = OpenImported ("rehearsal.musicxml");
    ASSERT_NE (s, nullptr);
    const auto marks = RehearsalMarks (*s);
    ASSERT_EQ (marks.size(), 2u);
    EXPECT_EQ (marks[0].first, 0);
    EXPECT_EQ (marks[0].second->GetDisplayText (s.get(), 0), "A");
    EXPECT_EQ (marks[1].first, 2);
    EXPECT_EQ (marks[1].second->GetDisplayText (s.get(), 2), "B");
    for (const auto& [bar, mark] : marks)
    {
        EXPECT_EQ (mark->m_sequenceStart, -1) << "the file's letters, not a count";
        EXPECT_EQ (mark->m_showEnclosure, 1);
        EXPECT_EQ (mark->GetTextFontC()->style & 1, 1) << "bold as the file asks";
    }
    const juce::Image page = DrawFirstPage (*s);
    const int top = s->GetLine (0)->GetStaff (0)->GetTopLineY (s->GetPage (0), 0);
    for (const char* letter : { "A", "B" })
    {
        const auto drawn = TextsNamed (letter);
        ASSERT_EQ (drawn.size(), 1u) << letter;
        EXPECT_LT (drawn[0].y, (float) top) << letter << " stands over the top staff";
    }
    ExpectImportedPicture (*s, page, "rehearsal");
}

// Kinds with degrees, kinds the library names otherwise or lacks, and a double-flat root.
TEST_F (MusicXMLImportedMarksTest, ChordSymbolsShowTheirDegreesKindsAndSpelling)
{
    auto s = OpenImported ("chord-kinds.musicxml");
    ASSERT_NE (s, nullptr);
    const auto frames = TrackItems<CGuitarFrame> (*s, GUITARFRAME_OBJ);
    // the library's own texts for the kinds it holds
    const char* const expected[] = { "C#7 sus4", "B7 #5#9", "Cm11", "Cm ma7", "Fbb/C", "Dbaug7", "Gma13", "GbN6" };
    ASSERT_EQ (frames.size(), std::size (expected));
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ (frames[i]->GetChordName (nullptr), juce::String (expected[i])) << "chord " << i;
    const juce::Image page = DrawFirstPage (*s);
    ExpectImportedPicture (*s, page, "chord-kinds");
}

// Words in an oval and in a box are drawn inside their frames; a segno at a measure's start
// stands at its start, a coda written before the measure's second note over that note. (With
// the imported marks: the export does not write the coda sign yet.)
TEST_F (MusicXMLImportedMarksTest, EnclosedWordsAndSignsStandWhereWritten)
{
    auto s = OpenImported ("signs-and-frames.musicxml");
    ASSERT_NE (s, nullptr);
    const juce::Image page = DrawFirstPage (*s);
    const auto framed = [&] (const char* word, const char* frame) {
        const auto drawn = TextsNamed (word);
        EXPECT_EQ (drawn.size(), 1u) << word;
        int frames = 0;
        for (const auto& c : m_calls)
            if (c.name == frame && ! drawn.empty())
            {
                const TDrawnText& t = drawn[0];
                const double x = c.args[0], y = c.args[1], w = c.args[2], h = c.args[3];
                if (x <= t.x && t.x + t.Width() <= x + w && y <= t.y && t.y <= y + h)
                    ++frames;
            }
        EXPECT_EQ (frames, 1) << word << " in " << frame;
    };
    framed ("dolce", "FrameEllipse");
    framed ("solo", "FrameRect");
    std::vector<TDrawnText> heads;
    for (const auto& t : m_texts)
        if (t.IsGlyphIn (0xE0A3, 0xE0A3))
            heads.push_back (t);
    ASSERT_EQ (heads.size(), 4u);
    std::sort (heads.begin(), heads.end(), [] (const TDrawnText& a, const TDrawnText& b) { return a.x < b.x; });
    const float head = heads[3].Width();
    const auto segno = Glyphs (0xE047), coda = Glyphs (0xE048);
    ASSERT_EQ (segno.size(), 1u);
    ASSERT_EQ (coda.size(), 1u);
    EXPECT_GT (segno[0].x, heads[1].x + head);
    EXPECT_LT (segno[0].x, heads[2].x + head);
    EXPECT_NEAR (coda[0].x, heads[3].x, 2 * head);
    EXPECT_LT (coda[0].y, heads[3].y);
    ExpectImportedPicture (*s, page, "signs-and-frames");
}

// A whole-measure rest and a quarter rest, each with a fermata.
TEST_F (MusicXMLImportedMarksTest, RestsKeepTheirFermatas)
{
    auto s = OpenImported ("rest-fermata.musicxml");
    ASSERT_NE (s, nullptr);
    const auto rests = TrackItemsByBar<CRest> (*s, REST_OBJ);
    int withFermata = 0;
    for (const auto& [bar, rest] : rests)
        if (MarkTypes (rest) == std::vector<int> { 39 })
            ++withFermata;
    EXPECT_EQ (withFermata, 2);
    const juce::Image page = DrawFirstPage (*s);
    EXPECT_EQ (Glyphs (0xE4C0).size(), 2u) << "both fermatas drawn";
    ExpectImportedPicture (*s, page, "rest-fermata");
}

// Measure 2 writes words as dynamics; measure 3 dynamics the program has no sign for, which
// keep their letters in bold italics, under the staff as the signs are where the file gives
// no place (rfz).
TEST_F (MusicXMLImportedMarksTest, OtherDynamicsShowTheirWordsInItalics)
{
    auto s = OpenImported ("other-dynamics.musicxml");
    ASSERT_NE (s, nullptr);
    const auto words = TrackItemsByBar<CExpression> (*s, EXPRESSION_OBJ);
    struct TWords
    {
        int bar;
        const char* text;
        int style; // 1 bold, 2 italic
    } const expected[] = { { 1, "marcato", 2 }, { 2, "ppppp", 3 }, { 2, "rfz", 3 } };
    ASSERT_EQ (words.size(), std::size (expected));
    for (size_t i = 0; i < words.size(); ++i)
    {
        EXPECT_EQ (words[i].first, expected[i].bar);
        EXPECT_EQ (words[i].second->GetText(), expected[i].text);
        EXPECT_EQ (words[i].second->m_font.style & 3, expected[i].style);
    }
    const juce::Image page = DrawFirstPage (*s);
    for (const TWords& w : expected)
    {
        const auto drawn = TextsNamed (w.text);
        ASSERT_EQ (drawn.size(), 1u) << w.text;
        EXPECT_GT (drawn[0].y, (float) s->GetLine (0)->GetStaff (0)->GetBottomLineY (s->GetPage (0), 0))
            << w.text << " under the staff, as the file places it";
    }
    ExpectImportedPicture (*s, page, "other-dynamics");
}

// Two three-note chords, each note with its own finger.
TEST_F (MusicXMLImportedMarksTest, EveryNoteOfAChordKeepsItsFingering)
{
    auto s = OpenImported ("chord-fingering.musicxml");
    ASSERT_NE (s, nullptr);
    const auto notes = TrackItems<CNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0]->m_numParts, 3);
    EXPECT_EQ (MarkTypes (notes[0]), (std::vector<int> { 8, 10, 12 }));
    EXPECT_EQ (MarkTypes (notes[1]), (std::vector<int> { 8, 9, 11 }));
    const juce::Image page = DrawFirstPage (*s);
    ExpectImportedPicture (*s, page, "chord-fingering");
}

// Measures 2 to 5 are one rest of four measures in the file.
TEST_F (MusicXMLImportedMarksTest, AMultipleRestIsOneRestOverItsMeasures)
{
    auto s = OpenImported ("multi-rest.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 6);
    EXPECT_EQ (s->GetBar (0)->m_multiBarAmount, 0);
    EXPECT_EQ (s->GetBar (1)->m_multiBarAmount, 4);
    for (int b = 2; b <= 4; ++b)
        EXPECT_TRUE (s->GetBar (b)->IsHidden()) << b;
    EXPECT_FALSE (s->GetBar (5)->IsHidden());
    EXPECT_EQ (TrackItems<CBarItem> (*s, MULTIREST_OBJ).size(), 1u);
    const juce::Image page = DrawFirstPage (*s);
    EXPECT_FALSE (TextsNamed ("4").empty() && Glyphs (0xE084).empty()) << "the count is shown";
    ExpectImportedPicture (*s, page, "multi-rest");
}

// Three of four beamed triplets say show-number="none" and bracket="no".
TEST_F (MusicXMLImportedMarksTest, TripletsTheFileShowsWithoutNumbersShowNone)
{
    auto s = OpenImported ("tuplet-numbers.musicxml");
    ASSERT_NE (s, nullptr);
    const auto tuplets = TrackItems<CTuplet> (*s, TUPLET_OBJ);
    ASSERT_EQ (tuplets.size(), 4u);
    int hidden = 0;
    for (const CTuplet* t : tuplets)
        hidden += t->IsHidden() ? 1 : 0;
    EXPECT_EQ (hidden, 3);
    const juce::Image page = DrawFirstPage (*s);
    EXPECT_EQ (Glyphs (0xE883).size(), 1u) << "one \"3\" on the page";
    ExpectImportedPicture (*s, page, "tuplet-numbers");
}

// 3+2/8, 5+3+1/4 and 3/8 2/4 in a row.
TEST_F (MusicXMLImportedMarksTest, AdditiveMetersLastTheirSumAndShowTheirParts)
{
    auto s = OpenImported ("additive-meter.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 3);
    struct Case
    {
        int top, bottom;
        uint8_t compTop[3], compBot[3];
    };
    const Case cases[] = { { 5, 8, { 3, 2, 0 }, { 8, 0, 0 } }, { 9, 4, { 5, 3, 1 }, { 4, 0, 0 } }, { 7, 8, { 3, 2, 0 }, { 8, 4, 0 } } };
    for (int b = 0; b < 3; ++b)
    {
        SCOPED_TRACE (b);
        const TMeter& m = s->GetBar (b)->m_meter;
        EXPECT_EQ (m.topNum, cases[b].top);
        EXPECT_EQ (m.botNum, cases[b].bottom);
        EXPECT_EQ (std::vector<int> (m.compTop, m.compTop + 3), std::vector<int> (cases[b].compTop, cases[b].compTop + 3));
        EXPECT_EQ (std::vector<int> (m.compBot, m.compBot + 3), std::vector<int> (cases[b].compBot, cases[b].compBot + 3));
        EXPECT_NE (m.flags & TMeter::kShowComp, 0);
    }
    // every note in its measure: none pushed on by a meter too short
    const auto rows = Notes (*s, 0);
    ASSERT_EQ (rows.size(), 19u);
    EXPECT_EQ (std::count_if (rows.begin(), rows.end(), [] (const auto& r) { return r.measure == 1; }), 9);
    const juce::Image page = DrawFirstPage (*s);
    ExpectImportedPicture (*s, page, "additive-meter");
}

// A guitar TAB staff in A major.
TEST_F (MusicXMLImportedMarksTest, ATablatureStaffShowsNoKeySignature)
{
    auto s = OpenImported ("tab-key.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetTrack (0)->m_trackType, 4);
    const juce::Image page = DrawFirstPage (*s);
    EXPECT_TRUE (Glyphs (0xE262).empty()) << "no sharp on the TAB clef";
    ExpectImportedPicture (*s, page, "tab-key");
}

TEST_F (MusicXMLImportedMarksTest, TwoOctavesDownIsLabelledFifteen)
{
    auto s = OpenImported ("ottava-15mb.musicxml");
    ASSERT_NE (s, nullptr);
    const auto ottavas = TrackItems<COttava> (*s, OTTAVA_OBJ);
    ASSERT_EQ (ottavas.size(), 1u);
    EXPECT_EQ (ottavas[0]->GetSubType(), 3);
    const juce::Image page = DrawFirstPage (*s);
    EXPECT_TRUE (Glyphs (0xE510).empty()) << "not an 8";
    EXPECT_EQ (Glyphs (0xE51D).size(), 1u) << "15mb";
    ExpectImportedPicture (*s, page, "ottava-15mb");
}

// A three-note grace chord before D5, then a single grace before E4.
TEST_F (MusicXMLImportedMarksTest, AGraceChordIsOneGraceWithItsHeads)
{
    auto s = OpenImported ("grace-chord.musicxml");
    ASSERT_NE (s, nullptr);
    std::vector<CNote*> graces;
    for (CNote* n : TrackItems<CNote> (*s, NOTE_OBJ))
        if (n->IsGrace())
            graces.push_back (n);
    ASSERT_EQ (graces.size(), 2u);
    EXPECT_EQ (graces[0]->m_numParts, 3);
    EXPECT_EQ (graces[1]->m_numParts, 1);
    const juce::Image page = DrawFirstPage (*s);
    ExpectImportedPicture (*s, page, "grace-chord");
}

// Two half-note tremolos (two and three strokes) filling a measure, then a one-note tremolo,
// then a pair the file beams and gives a 2:1 time modification.
TEST_F (MusicXMLImportedMarksTest, ATremoloBetweenTwoNotesJoinsThemByItsStrokes)
{
    auto s = OpenImported ("tremolo-two-notes.musicxml");
    ASSERT_NE (s, nullptr);
    std::vector<std::pair<int, CBeam*>> beams;
    for (const auto& [bar, beam] : TrackItemsByBar<CBeam> (*s, BEAM_OBJ))
        if (! beam->IsDeleted())
            beams.emplace_back (bar, beam);
    ASSERT_EQ (beams.size(), 3u);
    EXPECT_EQ (beams[0].second->m_numSegments, 2);
    EXPECT_EQ (beams[1].second->m_numSegments, 3);
    // its three marks and the beam the file draws between the notes: four strokes
    EXPECT_EQ (beams[2].second->m_numSegments, 4);
    const int beamBars[] = { 0, 0, 2 };
    for (size_t i = 0; i < beams.size(); ++i)
    {
        EXPECT_EQ (beams[i].first, beamBars[i]);
        EXPECT_TRUE (beams[i].second->Has (CBeam::kIsTremolo));
    }
    // each note of a pair takes half its value: the measures keep their four quarters
    const auto rows = Notes (*s, 0);
    ASSERT_EQ (rows.size(), 9u);
    const int clocks[] = { 0, 480, 960, 1440, 0, 960, 0, 480, 960 };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].clock, clocks[i]) << i;
    const auto second = TrackItemsByBar<CNote> (*s, NOTE_OBJ);
    ASSERT_EQ (second.size(), 9u);
    EXPECT_EQ (second[6].second->m_tupletTop, 0) << "no tuplet: the tremolo halves the pair";
    EXPECT_EQ (MarkTypes (second[4].second), std::vector<int> { 34 }) << "the single-note tremolo keeps its strokes";
    const juce::Image page = DrawFirstPage (*s);
    ExpectImportedPicture (*s, page, "tremolo-two-notes");
}
