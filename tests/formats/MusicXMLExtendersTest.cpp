// Lyric extenders of imported files: the notes each held syllable runs across, the lines the
// page draws under them, and the export that writes them again.
#include <cmath>
#include "formats/MusicXMLTestSupport.h"
#include "formats/MusicXMLLooksSupport.h"
#include "MusicXmlSchema.h"
#include "formats/WriteMusicXMLFile.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "items/CLyric.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"

namespace
{
// What a syllable holds of its extender.
struct TSyllable
{
    const char* text;
    int verse;
    bool underline;
    int numNotes;
    int endBar; // 0: the line stays in its measure
};

// extenders.musicxml, verse 1: "Gloo" held over a note with "continue", a chord and a "stop"
// in its measure; "a" (a bare extend) over a tie into the next measure and one more note up to
// a rest; "Lo" held with only a grace note before the next syllable; "sing" held over a grace
// note and a note with "continue" into the next system, where "stop" ends it. Verse 2 sings a
// syllable on every main note but the held ones' last.
const TSyllable kSyllables[] = {
    { "Gloo", 0, true, 3, 0 },  { "ri", 0, false, 0, 0 },   { "a", 0, true, 3, 1 },      { "Lo", 0, false, 0, 0 },
    { "now", 0, false, 0, 0 },  { "sing", 0, true, 3, 1 },  { "Sing", 1, false, 0, 0 },  { "to", 1, false, 0, 0 },
    { "the", 1, false, 0, 0 },  { "new", 1, false, 0, 0 },  { "day", 1, false, 0, 0 },   { "comes", 1, false, 0, 0 },
    { "bright", 1, false, 0, 0 }, { "Ring", 1, false, 0, 0 }, { "out", 1, false, 0, 0 }, { "bells", 1, false, 0, 0 },
};

class MusicXMLExtendersTest : public MusicXMLLooksTest
{
protected:
    // The syllable of that text and verse, and its measure.
    static std::pair<int, CLyric*> Find (CScore& s, const juce::String& text, int verse)
    {
        for (const auto& [bar, l] : TrackItemsByBar<CLyric> (s, LYRIC_OBJ))
            if (l->GetText() == text && l->GetVerse() == verse)
                return { bar, l };
        return { -1, nullptr };
    }

    static void ExpectSyllables (CScore& s)
    {
        ASSERT_EQ (TrackItems<CLyric> (s, LYRIC_OBJ).size(), std::size (kSyllables));
        for (const TSyllable& want : kSyllables)
        {
            SCOPED_TRACE (want.text);
            const auto [bar, l] = Find (s, want.text, want.verse);
            ASSERT_NE (l, nullptr);
            EXPECT_EQ (l->Has (CLyric::kHasUnderline), want.underline);
            EXPECT_EQ ((int) l->m_numNotes, want.numNotes);
            bool crosses = false;
            EXPECT_EQ (l->GetExtenderReach (s.GetTrkBar (0, bar), &crosses), want.endBar);
            EXPECT_EQ (crosses, want.endBar > 0);
        }
    }
};
} // namespace

// Lyric elements with only a "continue" or "stop" are no syllables; every held syllable counts
// the notes up to the next syllable of its verse, its stop or a rest.
TEST_F (MusicXMLExtendersTest, AHeldSyllableRunsAcrossTheNotesUpToItsEnd)
{
    auto s = OpenLooks ("extenders.musicxml");
    ASSERT_NE (s, nullptr);
    ExpectSyllables (*s);
    // the layout keeps what the drawing finds
    const auto [bar, a] = Find (*s, "a", 0);
    ASSERT_NE (a, nullptr);
    EXPECT_TRUE (a->Has (CLyric::kCrossesBar));
    EXPECT_EQ (a->m_endBar, 1);
}

namespace
{
// The horizontal lines the last drawn page drew on a baseline.
std::vector<const CRecordingArtist::TCall*> LinesOn (const std::vector<CRecordingArtist::TCall>& calls, double baseline)
{
    std::vector<const CRecordingArtist::TCall*> lines;
    for (const auto& c : calls)
        if (c.name == "DrawLine" && c.args.size() >= 4 && std::abs (c.args[1] - baseline) < 0.5 && std::abs (c.args[3] - baseline) < 0.5)
            lines.push_back (&c);
    return lines;
}

// Where the index-th note of a measure stands, and the staff space, on the measure's system.
std::pair<double, double> NoteX (CScore& s, int bar, int index)
{
    std::vector<const CRawNote*> in;
    for (const auto& [b, n] : TrackItemsByBar<CRawNote> (s, NOTE_OBJ))
        if (b == bar)
            in.push_back (n);
    EXPECT_GT ((int) in.size(), index);
    CBar* m = s.GetBar (bar);
    CStaff* st = m->GetLine()->GetStaff (0);
    return { (double) m->SlotToX (in[(size_t) index]->m_slot, st), st->GetSpaceSize (&s, 0) };
}

// The baseline of verse 1 on a system.
double Verse1Baseline (CScore& s, int line)
{
    CLine* l = s.GetLine (line);
    CStaff* st = l->GetStaff (0);
    return st->OffsetToY (l->GetPage(), st->m_lyricOffsets[0], 0);
}
} // namespace

// A second voice that falls silent after its held syllable: the line ends with the voice and
// does not reach the voice's next note measures later.
TEST_F (MusicXMLExtendersTest, AHeldSyllableEndsWhereItsVoiceFallsSilent)
{
    const juce::String backup = "<backup><duration>4</duration></backup>";
    const juce::String two = "<voice>2</voice>";
    const juce::String held = "<lyric number=\"1\"><syllabic>single</syllabic><text>Ah</text><extend/></lyric>";
    auto s = OpenFile (Write ("silent.musicxml",
                              OnePart ("<measure number=\"1\">" + Attr() + Note ("C", 5, 4, "whole") + backup + Note ("A", 4, 2, "half", two)
                                       + Note ("A", 4, 2, "half", two + held) + "</measure><measure number=\"2\">" + Note ("D", 5, 4, "whole")
                                       + "</measure><measure number=\"3\">" + Note ("E", 5, 4, "whole") + backup
                                       + Note ("G", 4, 4, "whole", two) + "</measure>")));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 3);
    const auto lyrics = TrackItems<CLyric> (*s, LYRIC_OBJ);
    ASSERT_EQ (lyrics.size(), 1u);
    EXPECT_EQ (lyrics[0]->GetVoice(), 1);
    EXPECT_EQ ((int) lyrics[0]->m_numNotes, 0);
    EXPECT_FALSE (lyrics[0]->Has (CLyric::kHasUnderline));
}

// The lines under verse 1: "Gloo" to its last note, "a" into the next measure, "sing" to the
// end of its system and on at the start of the next one up to its last note.
TEST_F (MusicXMLExtendersTest, TheLinesRunUnderTheHeldNotes)
{
    auto s = OpenLooks ("extenders.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 6);
    ASSERT_EQ (s->GetBar (4)->GetLine(), s->GetLine (0));
    ASSERT_EQ (s->GetBar (5)->GetLine(), s->GetLine (1));
    ASSERT_EQ (s->GetLine (1)->GetPage(), s->GetLine (0)->GetPage());
    const juce::Image page = DrawFirstPage (*s);
    const auto gloo = TextsNamed ("Gloo");
    ASSERT_EQ (gloo.size(), 1u);
    EXPECT_FLOAT_EQ (gloo[0].y, (float) Verse1Baseline (*s, 0));
    const auto lines = LinesOn (m_calls, gloo[0].y);
    ASSERT_EQ (lines.size(), 3u);
    // each from after its syllable, one staff space past its last note's place
    EXPECT_GT (lines[0]->args[0], gloo[0].x + gloo[0].Width());
    const auto [lastOfGloo, space] = NoteX (*s, 0, 3);
    EXPECT_NEAR (lines[0]->args[2], lastOfGloo + space, 2.0);
    EXPECT_NEAR (lines[1]->args[2], NoteX (*s, 2, 1).first + space, 2.0);
    EXPECT_GT (lines[1]->args[2], s->GetBar (2)->GetLeft());
    EXPECT_NEAR (lines[2]->args[2], s->GetLine (0)->GetRight() - 2, 1.0);
    const auto carried = LinesOn (m_calls, Verse1Baseline (*s, 1));
    ASSERT_EQ (carried.size(), 1u);
    EXPECT_EQ (carried[0]->args[0], s->GetBar (5)->GetLeft());
    EXPECT_NEAR (carried[0]->args[2], NoteX (*s, 5, 0).first + space, 2.0);
    ExpectPicture (*s, page, "extenders");
}

// "sing" held onto the next page: that page shows the line from its first measure to the last
// held note, and nothing else of the syllable, drawn on its own as the screen shows a page
// scrolled to without the pages before it.
TEST_F (MusicXMLExtendersTest, ALineHeldOntoTheNextPageGoesOnThere)
{
    const juce::String text = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/looks/extenders.musicxml").loadFileAsString();
    ASSERT_TRUE (text.contains ("<print new-system=\"yes\"/>"));
    auto s = OpenFile (Write ("paged.musicxml", text.replace ("<print new-system=\"yes\"/>", "<print new-page=\"yes\"/>")));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 6);
    CLine* second = s->GetBar (5)->GetLine();
    ASSERT_NE (second->GetPage(), s->GetLine (0)->GetPage());
    ASSERT_EQ (second->GetPage(), s->GetPage (1));
    DrawPage (*s, 1);
    EXPECT_TRUE (TextsNamed ("sing").empty());
    const auto lines = LinesOn (m_calls, Verse1Baseline (*s, second->m_number));
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0]->args[0], s->GetBar (5)->GetLeft());
    const auto [last, space] = NoteX (*s, 5, 0);
    EXPECT_NEAR (lines[0]->args[2], last + space, 2.0);
}

// The export writes a start on the held syllable, "continue" on the notes it runs across and
// "stop" on its last one; read again, every syllable holds what it held.
TEST_F (MusicXMLExtendersTest, TheExportWritesEachExtenderToItsLastNote)
{
    auto s = OpenLooks ("extenders.musicxml");
    ASSERT_NE (s, nullptr);
    const juce::File out = m_dir.getChildFile ("extenders-out.musicxml");
    ASSERT_TRUE (WriteMusicXMLFile (s.get(), &gScreenArtist, out));
    EXPECT_EQ (musicxml_schema::Validate (out), "");
    auto doc = juce::parseXML (out);
    ASSERT_NE (doc, nullptr);
    juce::StringArray verses[2];
    int notes = 0;
    for (auto* part : doc->getChildWithTagNameIterator ("part"))
        for (auto* measure : part->getChildWithTagNameIterator ("measure"))
            for (auto* note : measure->getChildWithTagNameIterator ("note"))
            {
                ++notes;
                for (auto* lyric : note->getChildWithTagNameIterator ("lyric"))
                {
                    const int number = lyric->getIntAttribute ("number");
                    ASSERT_TRUE (number == 1 || number == 2);
                    juce::String token = lyric->getChildElementAllSubText ("text", {});
                    if (const auto* e = lyric->getChildByName ("extend"))
                        token += (token.isEmpty() ? "" : " ") + e->getStringAttribute ("type");
                    verses[number - 1].add (token);
                }
            }
    EXPECT_EQ (notes, 18);
    EXPECT_EQ (verses[0].joinIntoString (","), "Gloo start,continue,continue,stop,ri,a start,continue,continue,stop,Lo,now,sing start,continue,continue,stop");
    EXPECT_EQ (verses[1].joinIntoString (","), "Sing,to,the,new,day,comes,bright,Ring,out,bells");

    int err = -1;
    auto back = Open (out, &err);
    ASSERT_EQ (err, 0);
    ExpectSyllables (*back);
}
