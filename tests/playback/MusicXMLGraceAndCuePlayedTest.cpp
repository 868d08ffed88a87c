// Imported MusicXML played into a MIDI file: grace notes take the time the file gives them, and
// cue notes keep their time without sounding.
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>
#include "SmfEvents.h"
#include "formats/MusicXMLTestSupport.h"
#include "formats/MusicXmlSchema.h"
#include "formats/WriteMusicXMLFile.h"
#include "playback/ExportMidiFile.h"

namespace
{
class MusicXMLGraceAndCuePlayed : public MusicXMLFixture
{
protected:
    // (start tick, key, end tick) of every note played, by start and key.
    std::vector<std::tuple<int, int, int>> Played (CScore& s)
    {
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        const auto f = smf_test::Read (out);
        EXPECT_TRUE (f.ok);
        std::vector<std::tuple<int, int, int>> notes;
        for (const auto& n : f.Sorted())
            notes.emplace_back ((int) n.on, n.key, (int) n.off);
        return notes;
    }

    // The start ticks and keys alone.
    std::vector<std::pair<int, int>> Starts (CScore& s)
    {
        std::vector<std::pair<int, int>> starts;
        for (const auto& [on, key, off] : Played (s))
            starts.emplace_back (on, key);
        return starts;
    }

    std::unique_ptr<CScore> Import (const juce::String& text)
    {
        int err = -1;
        auto s = Open (Write ("in.musicxml", text), &err);
        EXPECT_EQ (err, 0);
        return err == 0 ? std::move (s) : nullptr;
    }

    // The score written through the export, checked against the schema, and opened again.
    std::unique_ptr<CScore> ReadBack (CScore& s)
    {
        const juce::File f = m_dir.getChildFile ("out.musicxml");
        EXPECT_TRUE (WriteMusicXMLFile (&s, &gScreenArtist, f));
        EXPECT_EQ (musicxml_schema::Validate (f), "");
        int err = -1;
        auto again = Open (f, &err);
        EXPECT_EQ (err, 0);
        return err == 0 ? std::move (again) : nullptr;
    }

    // A grace note of voice 1; `grace` is its grace element.
    static juce::String Grace (const char* step, int octave, const char* type, const juce::String& grace = "<grace/>")
    {
        return "<note>" + grace + "<pitch><step>" + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><voice>1</voice><type>" + type
               + "</type></note>";
    }
};
} // namespace

// A grace note that steals from the note it leads into plays on that note's beat, and the note
// sounds after it; one that steals from the note before plays at that note's end, which ends
// early; one that makes its time lasts what the file gives it, just before its note. The export
// writes what time each takes, so that the file it writes plays the same.
TEST_F (MusicXMLGraceAndCuePlayed, GraceNotesTakeTheTimeTheFileGivesThem)
{
    struct TCase
    {
        const char* name;
        juce::String graces; // between the first quarter (C4) and the second (E4), divisions 2
        std::vector<std::tuple<int, int, int>> played;
    } const cases[] = {
        { "stealing half of the note it leads into",
          Grace ("D", 5, "eighth", "<grace steal-time-following=\"50\"/>"),
          { { 0, 60, 480 }, { 480, 74, 720 }, { 720, 64, 960 }, { 960, 67, 1920 } } },
        { "stealing a quarter of the note before",
          Grace ("D", 5, "eighth", "<grace steal-time-previous=\"25\"/>"),
          { { 0, 60, 360 }, { 360, 74, 480 }, { 480, 64, 960 }, { 960, 67, 1920 } } },
        { "making a division of time", Grace ("D", 5, "eighth", "<grace make-time=\"1\"/>"),
          { { 0, 60, 240 }, { 240, 74, 480 }, { 480, 64, 960 }, { 960, 67, 1920 } } },
        { "two graces each stealing a quarter of the note they lead into",
          Grace ("D", 5, "16th", "<grace steal-time-following=\"25\"/>") + Grace ("F", 5, "16th", "<grace steal-time-following=\"25\"/>"),
          { { 0, 60, 480 }, { 480, 74, 600 }, { 600, 77, 720 }, { 720, 64, 960 }, { 960, 67, 1920 } } },
        { "one stealing from the note before, the next from the note after",
          Grace ("D", 5, "eighth", "<grace steal-time-previous=\"50\"/>") + Grace ("F", 5, "eighth", "<grace steal-time-following=\"50\"/>"),
          { { 0, 60, 240 }, { 240, 74, 480 }, { 480, 77, 720 }, { 720, 64, 960 }, { 960, 67, 1920 } } },
        // the plain grace for comparison: a third of its value, just before its note
        { "saying nothing", Grace ("D", 5, "eighth"), { { 0, 60, 400 }, { 400, 74, 480 }, { 480, 64, 960 }, { 960, 67, 1920 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String measure = "<measure number=\"1\">" + Attr (2) + Note ("C", 4, 2, "quarter", "<voice>1</voice>") + c.graces
                                     + Note ("E", 4, 2, "quarter", "<voice>1</voice>") + Note ("G", 4, 4, "half", "<voice>1</voice>") + "</measure>";
        auto s = Import (OnePart (measure));
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (Played (*s), c.played);
        // the export says so, and what it writes plays the same
        auto again = ReadBack (*s);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Played (*again), c.played);
    }
}

// A grace note before a rest leads into the note after it and sounds at the rest, apart from
// that note: the export writes it as a plain grace note, and it reads back sounding there.
TEST_F (MusicXMLGraceAndCuePlayed, GraceNoteBeforeARestExportsAsItPlays)
{
    const juce::String measure = "<measure number=\"1\">" + Attr (2) + Note ("C", 4, 2, "quarter", "<voice>1</voice>") + Grace ("D", 5, "eighth")
                                 + "<note><rest/><duration>2</duration><voice>1</voice><type>quarter</type></note>" + Note ("E", 4, 4, "half", "<voice>1</voice>")
                                 + "</measure>";
    auto s = Import (OnePart (measure));
    ASSERT_NE (s, nullptr);
    const auto played = Played (*s);
    ASSERT_EQ (played.size(), 3u);
    EXPECT_LT (std::get<0> (played[1]), 960); // the grace note, before the half
    auto again = ReadBack (*s);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Played (*again), played);
    auto doc = juce::parseXML (m_dir.getChildFile ("out.musicxml"));
    ASSERT_NE (doc, nullptr);
    const juce::String text = doc->toString();
    EXPECT_FALSE (text.contains ("steal-time"));
}

namespace
{
// A measure of cue notes (a note, then a chord, then a cue grace note) before a half note, and
// a measure of a whole note: only the half and the whole sound, where the file puts them.
const juce::String kCueMeasures = "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                                  "<clef><sign>G</sign><line>2</line></clef></attributes>"
                                  "<note><cue/><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>"
                                  "<note><cue/><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>"
                                  "<note><cue/><chord/><pitch><step>F</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>"
                                  "<note><grace/><cue/><pitch><step>A</step><octave>5</octave></pitch><voice>1</voice><type>eighth</type></note>"
                                  "<note><pitch><step>E</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice><type>half</type></note></measure>"
                                  "<measure number=\"2\"><note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice>"
                                  "<type>whole</type></note></measure>";
} // namespace

// Cue notes are shown small and keep their time, but do not sound; neither does a cue grace note.
TEST_F (MusicXMLGraceAndCuePlayed, CueNotesTakeTheirTimeWithoutSounding)
{
    auto s = Import (OnePart (kCueMeasures));
    ASSERT_NE (s, nullptr);
    const std::vector<std::pair<int, int>> expected = { { 960, 64 }, { 1920, 67 } };
    EXPECT_EQ (Starts (*s), expected);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 5u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notes[i]->GetScalePct(), 75);
        EXPECT_EQ (notes[i]->GetClock(), (int) i * 480);
    }
    EXPECT_EQ (notes[1]->m_numParts, 2);
}

// The export writes every cue note as a cue note, the cue grace note too, and what it writes
// reads back as silent as it was.
TEST_F (MusicXMLGraceAndCuePlayed, CueNotesStayCueNotesThroughTheExport)
{
    auto s = Import (OnePart (kCueMeasures));
    ASSERT_NE (s, nullptr);
    auto again = ReadBack (*s);
    ASSERT_NE (again, nullptr);
    const std::vector<std::pair<int, int>> played = { { 960, 64 }, { 1920, 67 } };
    EXPECT_EQ (Starts (*again), played);
    auto doc = juce::parseXML (m_dir.getChildFile ("out.musicxml"));
    ASSERT_NE (doc, nullptr);
    std::vector<juce::String> cues; // the pitch of each note written as a cue note
    int notes = 0;
    for (auto* part : doc->getChildWithTagNameIterator ("part"))
        for (auto* measure : part->getChildWithTagNameIterator ("measure"))
            for (auto* note : measure->getChildWithTagNameIterator ("note"))
            {
                ++notes;
                if (note->getChildByName ("cue") != nullptr)
                    if (auto* pitch = note->getChildByName ("pitch"))
                        cues.push_back (pitch->getChildElementAllSubText ("step", {}) + pitch->getChildElementAllSubText ("octave", {}));
            }
    EXPECT_EQ (notes, 6);
    std::sort (cues.begin(), cues.end());
    const std::vector<juce::String> expected = { "A5", "C5", "D5", "F5" };
    EXPECT_EQ (cues, expected);
}

// A chord that mixes cue notes with real ones sounds whole at its full size, whichever note
// comes first: its heads cannot be silenced apart, and its real notes must sound.
TEST_F (MusicXMLGraceAndCuePlayed, ChordsMixingCueAndRealNotesSound)
{
    const auto note = [] (const char* step, bool cue, bool chord) {
        return juce::String ("<note>") + (cue ? "<cue/>" : "") + (chord ? "<chord/>" : "") + "<pitch><step>" + step
               + "</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice><type>half</type></note>";
    };
    auto s = Import (OnePart ("<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                              "<clef><sign>G</sign><line>2</line></clef></attributes>"
                              + note ("C", true, false) + note ("E", false, true) + note ("D", false, false) + note ("F", true, true) + "</measure>"));
    ASSERT_NE (s, nullptr);
    const std::vector<std::pair<int, int>> expected = { { 0, 60 }, { 0, 64 }, { 960, 62 }, { 960, 65 } };
    EXPECT_EQ (Starts (*s), expected);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 2u);
    for (const CRawNote* n : notes)
        EXPECT_NE (n->GetScalePct(), 75);
}

// A run of grace notes longer than the short note before it shares the last third of that note:
// the note sounds on its own time two thirds of its length, the graces follow one another after
// it and the last ends where the note it leads into starts, in the measure or, for a run at the
// measure's end, on the next measure's first beat.
TEST_F (MusicXMLGraceAndCuePlayed, LongGraceRunSharesTheLastThirdOfTheNoteBefore)
{
    juce::String run;
    for (const char* step : { "D", "E", "F", "G", "A", "B" })
        run << Grace (step, 5, "64th");
    run << Grace ("C", 6, "64th");
    const auto v1 = [] (const char* step, int octave, int d, const char* type) { return Note (step, octave, d, type, "<voice>1</voice>"); };
    const juce::String threeQuarters = v1 ("C", 4, 8, "quarter") + v1 ("D", 4, 8, "quarter") + v1 ("E", 4, 8, "quarter");
    struct TCase
    {
        const char* name;
        juce::String first; // measure 1, divisions 8; its A4 comes just before the run
        int leadLength;     // the A4's
        int next;           // the key the run leads into
        int nextStart;
    } const cases[] = {
        { "after a 32nd at the measure's end", threeQuarters + v1 ("F", 4, 4, "eighth") + v1 ("G", 4, 2, "16th") + v1 ("B", 3, 1, "32nd") + v1 ("A", 4, 1, "32nd") + run,
          60, 72, 1920 },
        { "after a 16th, before a note of the measure", threeQuarters + v1 ("F", 4, 4, "eighth") + v1 ("A", 4, 2, "16th") + run + v1 ("B", 4, 2, "16th"),
          120, 71, 1800 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = Import (OnePart ("<measure number=\"1\">" + Attr (8) + c.first + "</measure><measure number=\"2\">" + v1 ("C", 5, 8, "quarter")
                                  + "</measure>"));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        std::vector<std::tuple<int, int, int>> graces;
        int leadOn = -1, leadOff = -1, nextOn = -1;
        for (const auto& [on, key, off] : played)
        {
            if (key >= 74)
                graces.emplace_back (on, key, off);
            else if (key == 69)
                std::tie (leadOn, leadOff) = std::pair { on, off };
            else if (key == c.next)
                nextOn = on;
        }
        EXPECT_EQ (nextOn, c.nextStart);
        EXPECT_EQ (leadOn, c.nextStart - c.leadLength);
        ASSERT_EQ (graces.size(), 7u);
        EXPECT_GE (leadOff - leadOn, c.leadLength * 2 / 3) << "the note before keeps two thirds of its time";
        EXPECT_LE (leadOff, std::get<0> (graces.front()));
        for (size_t i = 1; i < graces.size(); ++i)
            EXPECT_GE (std::get<0> (graces[i]), std::get<2> (graces[i - 1])) << "grace " << i;
        EXPECT_EQ (std::get<2> (graces.back()), c.nextStart);
    }
}

// A note tied from a cue note sounds from its own start for its own time (and what it ties on
// into): the cue note before it does not sound, so the tie carries nothing into it.
TEST_F (MusicXMLGraceAndCuePlayed, NoteTiedFromACueNoteSounds)
{
    const auto note = [] (const char* step, int d, const char* type, const char* tie, bool cue = false) {
        juce::String ties, tieds;
        for (const auto& t : juce::StringArray::fromTokens (tie, " ", ""))
        {
            ties << "<tie type=\"" << t << "\"/>";
            tieds << "<tied type=\"" << t << "\"/>";
        }
        return juce::String ("<note>") + (cue ? "<cue/>" : "") + "<pitch><step>" + step + "</step><octave>4</octave></pitch><duration>" + juce::String (d)
               + "</duration>" + (cue ? "" : ties) + "<voice>1</voice><type>" + type + "</type>" + (tieds.isEmpty() ? "" : "<notations>" + tieds + "</notations>")
               + "</note>";
    };
    struct TCase
    {
        const char* name;
        juce::String measures; // divisions 1
        std::vector<std::tuple<int, int, int>> played;
    } const cases[] = {
        { "in the measure",
          "<measure number=\"1\">" + Attr (1) + note ("C", 1, "quarter", "start", true) + note ("C", 1, "quarter", "stop") + note ("E", 2, "half", "")
              + "</measure>",
          { { 480, 60, 960 }, { 960, 64, 1920 } } },
        { "across the barline, tying on",
          "<measure number=\"1\">" + Attr (1) + note ("D", 2, "half", "") + note ("C", 2, "half", "start", true) + "</measure><measure number=\"2\">"
              + note ("C", 2, "half", "stop start") + note ("C", 2, "half", "stop") + "</measure>",
          { { 0, 62, 960 }, { 1920, 60, 3840 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = Import (OnePart (c.measures));
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (Played (*s), c.played);
    }
}
