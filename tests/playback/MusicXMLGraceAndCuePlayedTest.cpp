// Imported MusicXML played into a MIDI file: grace notes take the time the file gives them, cue
// notes keep their time without sounding, and a measure whose notes go past its meter lasts them.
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
#include "score/TMeter.h"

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
        return grace + "<pitch><step>" + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><voice>1</voice><type>" + type + "</type>";
    }

    static juce::String InNote (const juce::String& body) { return "<note>" + body + "</note>"; }

    static juce::String Cue (const char* step, int octave, int duration, const char* type, bool chord = false)
    {
        return juce::String ("<note><cue/>") + (chord ? "<chord/>" : "") + "<pitch><step>" + step + "</step><octave>" + juce::String (octave)
               + "</octave></pitch><duration>" + juce::String (duration) + "</duration><voice>1</voice><type>" + type + "</type></note>";
    }

    static juce::String TwoParts (const juce::String& first, const juce::String& second)
    {
        return "<?xml version=\"1.0\"?>\n<score-partwise><part-list><score-part id=\"P1\"><part-name>One</part-name></score-part>"
               "<score-part id=\"P2\"><part-name>Two</part-name></score-part></part-list><part id=\"P1\">"
               + first + "</part><part id=\"P2\">" + second + "</part></score-partwise>";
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
          InNote (Grace ("D", 5, "eighth", "<grace steal-time-following=\"50\"/>")),
          { { 0, 60, 480 }, { 480, 74, 720 }, { 720, 64, 960 }, { 960, 67, 1920 } } },
        { "stealing a quarter of the note before",
          InNote (Grace ("D", 5, "eighth", "<grace steal-time-previous=\"25\"/>")),
          { { 0, 60, 360 }, { 360, 74, 480 }, { 480, 64, 960 }, { 960, 67, 1920 } } },
        { "making a division of time", InNote (Grace ("D", 5, "eighth", "<grace make-time=\"1\"/>")),
          { { 0, 60, 240 }, { 240, 74, 480 }, { 480, 64, 960 }, { 960, 67, 1920 } } },
        { "two graces each stealing a quarter of the note they lead into",
          InNote (Grace ("D", 5, "16th", "<grace steal-time-following=\"25\"/>")) + InNote (Grace ("F", 5, "16th", "<grace steal-time-following=\"25\"/>")),
          { { 0, 60, 480 }, { 480, 74, 600 }, { 600, 77, 720 }, { 720, 64, 960 }, { 960, 67, 1920 } } },
        { "one stealing from the note before, the next from the note after",
          InNote (Grace ("D", 5, "eighth", "<grace steal-time-previous=\"50\"/>")) + InNote (Grace ("F", 5, "eighth", "<grace steal-time-following=\"50\"/>")),
          { { 0, 60, 240 }, { 240, 74, 480 }, { 480, 77, 720 }, { 720, 64, 960 }, { 960, 67, 1920 } } },
        // the plain grace for comparison: a third of its value, just before its note
        { "saying nothing", InNote (Grace ("D", 5, "eighth")), { { 0, 60, 400 }, { 400, 74, 480 }, { 480, 64, 960 }, { 960, 67, 1920 } } },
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

// A measure whose notes go on past its meter (a cadenza written into a 3/4 measure) lasts what
// they last, as a meter it does not show, and the next measure starts after it in every part,
// in the meter in force. A part that writes its rests too long (two whole rests in a 4/4
// measure) does not lengthen its measure.
TEST_F (MusicXMLGraceAndCuePlayed, MeasuresLastTheNotesWrittenPastTheirMeter)
{
    const auto attr = [] (int beats, const char* sign, int line) {
        return juce::String ("<attributes><divisions>4</divisions><time><beats>") + juce::String (beats) + "</beats><beat-type>4</beat-type></time><clef><sign>" + sign
               + "</sign><line>" + juce::String (line) + "</line></clef></attributes>";
    };
    const auto rest = [] (int duration, const char* type, const char* extra = "") {
        return juce::String ("<note><rest") + extra + "/><duration>" + juce::String (duration) + "</duration><voice>1</voice><type>" + type + "</type></note>";
    };
    juce::String cadenza;
    for (const char* step : { "E", "F", "G", "A", "B", "A", "G", "F" })
        cadenza += Note (step, 4, 1, "16th", "<voice>1</voice>");
    struct TCase
    {
        const char* name;
        int beats;
        juce::String upper, lower; // measure 2 of each part
        int secondClocks;
        std::vector<std::pair<int, int>> played; // the notes of measure 3, both parts
    } const cases[] = {
        { "a cadenza of eight 16ths after a dotted half in 3/4", 3, Note ("D", 4, 12, "half", "<voice>1</voice><dot/>") + cadenza,
          rest (12, "whole", " measure=\"yes\""), 2400, { { 3840, 45 }, { 3840, 65 } } },
        { "two whole rests in 4/4 under a whole note", 4, Note ("D", 4, 16, "whole", "<voice>1</voice>"), rest (16, "whole") + rest (16, "whole"), 1920,
          { { 3840, 45 }, { 3840, 65 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // a note filling the measure
        const auto full = [&c] (const char* step, int octave) {
            return c.beats == 3 ? Note (step, octave, 12, "half", "<voice>1</voice><dot/>") : Note (step, octave, 16, "whole", "<voice>1</voice>");
        };
        const juce::String upper = "<measure number=\"1\">" + attr (c.beats, "G", 2) + full ("C", 4) + "</measure><measure number=\"2\">" + c.upper
                                   + "</measure><measure number=\"3\">" + full ("F", 4) + "</measure>";
        const juce::String lower = "<measure number=\"1\">" + attr (c.beats, "F", 4) + full ("C", 3) + "</measure><measure number=\"2\">" + c.lower
                                   + "</measure><measure number=\"3\">" + full ("A", 2) + "</measure>";
        auto s = Import (TwoParts (upper, lower));
        ASSERT_NE (s, nullptr);
        ASSERT_EQ (s->GetNumBars(), 3);
        const int first = c.beats * 480;
        EXPECT_EQ (s->GetBar (1)->GetBarClocks(), c.secondClocks);
        const TMeter& third = s->GetBar (2)->m_meter;
        EXPECT_EQ ((int) third.topNum, c.beats);
        EXPECT_EQ ((int) third.botNum, 4);
        EXPECT_EQ (s->GetBar (2)->GetBarClocks(), first);
        std::vector<std::pair<int, int>> last;
        for (const auto& [on, key] : Starts (*s))
            if (on >= first + c.secondClocks)
                last.emplace_back (on, key);
        EXPECT_EQ (last, c.played);
    }
}
