// Imported MusicXML played into a MIDI file: each note sounds when and where the file's
// durations and parts say.
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>
#include "SmfEvents.h"
#include "formats/MusicXMLTestSupport.h"
#include "items/COttava.h"
#include "playback/ExportMidiFile.h"

namespace
{
class MusicXMLTimesPlayed : public MusicXMLFixture
{
protected:
    smf_test::TFile Exported (CScore& s)
    {
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        auto f = smf_test::Read (out);
        EXPECT_TRUE (f.ok);
        return f;
    }

    // (start tick, key) of every note played, by start and key.
    std::vector<std::pair<int, int>> Played (CScore& s)
    {
        std::vector<std::pair<int, int>> notes;
        for (const auto& n : Exported (s).Sorted())
            notes.emplace_back ((int) n.on, n.key);
        return notes;
    }

    static juce::String Rest (int duration, const char* type, const juce::String& voice = {}, const juce::String& after = {}, const char* rest = "<rest/>")
    {
        return juce::String ("<note>") + rest + "<duration>" + juce::String (duration) + "</duration>" + voice + "<type>" + type + "</type>" + after + "</note>";
    }
};
} // namespace

// A rest that lasts its measure is the measure's rest whatever value it names, and a rest
// names no time of its own: its duration holds, and the music after it stays in place.
TEST_F (MusicXMLTimesPlayed, RestsLastTheirDurationWhateverTheirType)
{
    struct TCase
    {
        const char* name;
        int beats, beatType;
        juce::String first; // measure 1 after its attributes (divisions 2)
        std::vector<std::pair<int, int>> played;
        int firstBarClocks;
    } const cases[] = {
        { "whole rest filling 6/8", 6, 8, Rest (6, "whole"), { { 1440, 60 }, { 1920, 62 } }, 1440 },
        { "whole rest filling 2/4", 2, 4, Rest (4, "whole"), { { 960, 60 }, { 1440, 62 } }, 960 },
        { "whole rest of the lower voice under a dotted half", 3, 4,
          Note ("E", 4, 6, "half", "<dot/><voice>1</voice>") + "<backup><duration>6</duration></backup>" + Rest (6, "whole", "<voice>2</voice>"),
          { { 0, 64 }, { 1440, 60 }, { 1920, 62 } }, 1440 },
        { "whole rest with a fermata filling 6/8", 6, 8, Rest (6, "whole", {}, "<notations><fermata/></notations>"), { { 1440, 60 }, { 1920, 62 } }, 1440 },
        { "measure rest of the lower voice in 3/4", 3, 4,
          Note ("E", 4, 6, "half", "<dot/><voice>1</voice>") + "<backup><duration>6</duration></backup>" + Rest (6, "whole", "<voice>2</voice>", {}, "<rest measure=\"yes\"/>"),
          { { 0, 64 }, { 1440, 60 }, { 1920, 62 } }, 1440 },
        { "whole rest lasting a quarter after a half", 3, 4, Note ("E", 4, 4, "half") + Rest (2, "whole"),
          { { 0, 64 }, { 1440, 60 }, { 1920, 62 } }, 1440 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String measures = "<measure number=\"1\">" + Attr (2, c.beats, c.beatType) + c.first + "</measure><measure number=\"2\">"
                                      + Note ("C", 4, 2, "quarter") + Note ("D", 4, 2, "quarter") + "</measure>";
        int err = -1;
        auto s = Open (Write ("rests.musicxml", OnePart (measures)), &err);
        ASSERT_EQ (err, 0);
        ASSERT_GE (s->GetNumBars(), 2);
        EXPECT_EQ (s->GetBar (0)->GetBarClocks(), c.firstBarClocks);
        EXPECT_EQ (Played (*s), c.played);
    }
}

// Divisions written after a measure's first notes time those notes too: the backup before them
// returns to the measure's start, and the other staff plays with the first.
TEST_F (MusicXMLTimesPlayed, DivisionsAfterTheFirstNotesTimeThem)
{
    const juce::String staff1 = Note ("E", 5, 1, "eighth", "<voice>1</voice><staff>1</staff>") + Note ("F", 5, 1, "eighth", "<voice>1</voice><staff>1</staff>")
                                + Note ("G", 5, 2, "quarter", "<voice>1</voice><staff>1</staff>") + Note ("A", 5, 4, "half", "<voice>1</voice><staff>1</staff>");
    const juce::String staff2 = Note ("C", 3, 4, "half", "<voice>2</voice><staff>2</staff>") + Note ("G", 2, 4, "half", "<voice>2</voice><staff>2</staff>");
    const juce::String attributes = "<attributes><divisions>2</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                                    "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const juce::String measures = "<measure number=\"1\">" + staff1 + "<backup><duration>8</duration></backup>" + attributes + staff2
                                  + "</measure><measure number=\"2\">" + Note ("C", 5, 8, "whole", "<voice>1</voice><staff>1</staff>") + "</measure>";
    int err = -1;
    auto s = Open (Write ("divisions.musicxml", OnePart (measures)), &err);
    ASSERT_EQ (err, 0);
    const std::vector<std::pair<int, int>> expected = { { 0, 48 }, { 0, 76 }, { 240, 77 }, { 480, 79 }, { 960, 43 }, { 960, 81 }, { 1920, 72 } };
    EXPECT_EQ (Played (*s), expected);
    EXPECT_EQ (s->GetBar (0)->GetBarClocks(), 1920);
}

// A percussion part sounds on the drum channel even where the file names another channel for
// it (its own player's); a pitched part keeps the channel the file gives.
TEST_F (MusicXMLTimesPlayed, PercussionPartsSoundOnTheDrumChannel)
{
    const juce::String drum = "<note><unpitched><display-step>C</display-step><display-octave>5</display-octave></unpitched><duration>1</duration>"
                              "<instrument id=\"P2-I1\"/><type>quarter</type></note>";
    const juce::String text = "<?xml version=\"1.0\"?><score-partwise><part-list>"
                              "<score-part id=\"P1\"><part-name>Flute</part-name><midi-instrument id=\"P1-I1\"><midi-channel>3</midi-channel></midi-instrument></score-part>"
                              "<score-part id=\"P2\"><part-name>Drums</part-name><score-instrument id=\"P2-I1\"><instrument-name>Snare</instrument-name></score-instrument>"
                              "<midi-instrument id=\"P2-I1\"><midi-channel>1</midi-channel><midi-program>1</midi-program><midi-unpitched>39</midi-unpitched></midi-instrument></score-part>"
                              "</part-list><part id=\"P1\"><measure number=\"1\">"
                              + Attr() + Note ("C", 5, 4, "whole") + "</measure></part><part id=\"P2\"><measure number=\"1\">"
                              + "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>percussion</sign></clef></attributes>"
                              + drum + drum + drum + drum + "</measure></part></score-partwise>";
    int err = -1;
    auto s = Open (Write ("drums.musicxml", text), &err);
    ASSERT_EQ (err, 0);
    const auto notes = Exported (*s).Sorted();
    ASSERT_EQ (notes.size(), 5u);
    int drums = 0;
    for (const auto& n : notes)
    {
        SCOPED_TRACE (n.on);
        EXPECT_EQ (n.channel, n.key == 72 ? 3 : 10); // as MIDI counts them, from 1
        drums += n.key == 38 ? 1 : 0;
    }
    EXPECT_EQ (drums, 4);
}

// An octave line whose stop the file writes before its start (the stops with one voice, the
// starts with the other after a backup) still shifts only the notes between them: each note
// sounds the pitch the file gives it, and the next measure stands outside both lines.
TEST_F (MusicXMLTimesPlayed, OctaveLinesStoppedBeforeTheirStartsSoundTheirNotesAsWritten)
{
    const auto shift = [] (const char* type, int number) {
        return juce::String ("<direction placement=\"above\"><direction-type><octave-shift type=\"") + type + "\" size=\"8\" number=\"" + juce::String (number)
               + "\"/></direction-type></direction>";
    };
    const juce::String bass = "<attributes><divisions>1</divisions><time><beats>12</beats><beat-type>8</beat-type></time><clef><sign>F</sign><line>4</line></clef></attributes>";
    const juce::String measure = "<measure number=\"1\">" + bass + Note ("G", 2, 3, "half", "<dot/><voice>1</voice>") + shift ("stop", 1)
                                 + Note ("G", 2, 3, "half", "<dot/><voice>1</voice>") + shift ("stop", 2) + "<backup><duration>6</duration></backup>"
                                 + "<forward><duration>1</duration></forward>" + shift ("down", 1) + Note ("D", 5, 2, "half", "<voice>2</voice>")
                                 + "<forward><duration>1</duration></forward>" + shift ("down", 2) + Note ("D", 5, 2, "half", "<voice>2</voice>")
                                 + "</measure><measure number=\"2\">" + Note ("D", 5, 6, "whole", "<dot/><voice>1</voice>") + "</measure>";
    int err = -1;
    auto s = Open (Write ("octaves.musicxml", OnePart (measure)), &err);
    ASSERT_EQ (err, 0);
    const std::vector<std::pair<int, int>> expected = { { 0, 43 }, { 480, 74 }, { 1440, 43 }, { 1920, 74 }, { 2880, 74 } };
    EXPECT_EQ (Played (*s), expected);
    const auto lines = TrackItemsByBar<COttava> (*s, OTTAVA_OBJ);
    ASSERT_EQ (lines.size(), 2u);
    const int starts[] = { 480, 1920 };
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].first, 0);
        EXPECT_EQ (lines[i].second->GetEndBar(), 0);
        EXPECT_EQ ((int) lines[i].second->GetClock(), starts[i]);
    }
    // the notes under the lines are written an octave lower; the last one as it sounds
    const auto rows = Notes (*s, 0);
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_EQ (rows[1].pitch, 62);
    EXPECT_EQ (rows[4].pitch, 74);
}

// A guitar part written an octave above its sound keeps that transposition on tablature too (the
// track holds what it sounds, and its ties still join): under a notation part of the same notes,
// the two parts sound in unison.
TEST_F (MusicXMLTimesPlayed, TablatureSoundsItsPartsTransposition)
{
    const juce::String transpose = "<transpose><diatonic>0</diatonic><chromatic>0</chromatic><octave-change>-1</octave-change></transpose>";
    juce::String tuning = "<staff-details><staff-lines>6</staff-lines>";
    const char* const strings[] = { "E2", "A2", "D3", "G3", "B3", "E4" };
    for (int line = 1; line <= 6; ++line)
        tuning << "<staff-tuning line=\"" << line << "\"><tuning-step>" << juce::String (strings[line - 1]).substring (0, 1)
               << "</tuning-step><tuning-octave>" << juce::String (strings[line - 1]).substring (1) << "</tuning-octave></staff-tuning>";
    tuning << "</staff-details>";
    const juce::String tabAttributes = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                                       "<clef><sign>TAB</sign><line>5</line></clef>" + tuning + transpose + "</attributes>";
    // the last note tied into the next measure
    const juce::String notes = Note ("E", 3, 1, "quarter") + Note ("G", 3, 1, "quarter") + Note ("B", 3, 1, "quarter", "<chord/>")
                               + Note ("E", 4, 2, "half", "<tie type=\"start\"/><notations><tied type=\"start\"/></notations>") + "</measure><measure number=\"2\">"
                               + Note ("E", 4, 1, "quarter", "<tie type=\"stop\"/><notations><tied type=\"stop\"/></notations>");
    const auto part = [] (const char* id, const juce::String& attributes, const juce::String& notes) {
        return "<part id=\"" + juce::String (id) + "\"><measure number=\"1\">" + attributes + notes + "</measure></part>";
    };
    const std::vector<std::pair<int, int>> sounding = { { 0, 40 }, { 480, 43 }, { 480, 47 }, { 960, 52 } };
    {
        SCOPED_TRACE ("tablature alone");
        int err = -1;
        auto s = Open (Write ("tab.musicxml", OnePart ("<measure number=\"1\">" + tabAttributes + notes + "</measure>")), &err);
        ASSERT_EQ (err, 0);
        EXPECT_EQ (Played (*s), sounding);
    }
    {
        SCOPED_TRACE ("under its notation");
        const juce::String text = "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"><part-name>Guitar</part-name></score-part>"
                                  "<score-part id=\"P2\"><part-name>Tab</part-name></score-part></part-list>"
                                  + part ("P1", "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>" + transpose + "</attributes>", notes)
                                  + part ("P2", tabAttributes, notes) + "</score-partwise>";
        int err = -1;
        auto s = Open (Write ("guitar.musicxml", text), &err);
        ASSERT_EQ (err, 0);
        std::vector<std::pair<int, int>> twice;
        for (const auto& n : sounding)
            twice.insert (twice.end(), 2, n);
        EXPECT_EQ (Played (*s), twice);
    }
}

// A pedal written under a piano's left hand, whose notes are in a voice of their own, goes
// down and up where the file says, as a line or as marks.
TEST_F (MusicXMLTimesPlayed, PedalsUnderTheLeftHandPressAtTheirNotes)
{
    const juce::String attributes = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                                    "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    for (const char* line : { "yes", "no" })
    {
        SCOPED_TRACE (line);
        const auto pedal = [line] (const char* type) {
            return juce::String ("<direction placement=\"below\"><direction-type><pedal type=\"") + type + "\" line=\"" + line
                   + "\"/></direction-type><staff>2</staff></direction>";
        };
        const auto left = [] (const char* step) { return Note (step, 3, 1, "quarter", "<voice>5</voice><staff>2</staff>"); };
        const juce::String measure = "<measure number=\"1\">" + attributes + Note ("C", 5, 4, "whole", "<voice>1</voice><staff>1</staff>")
                                     + "<backup><duration>4</duration></backup>" + left ("C") + pedal ("start") + left ("D") + left ("E") + pedal ("stop")
                                     + left ("F") + "</measure>";
        int err = -1;
        auto s = Open (Write ("pedal.musicxml", OnePart (measure)), &err);
        ASSERT_EQ (err, 0);
        std::vector<std::pair<int, int>> sustain; // tick, value
        for (const auto& m : Exported (*s).Messages (0xb0))
            if (m.data1 == 64)
                sustain.emplace_back ((int) m.tick, m.data2);
        ASSERT_EQ (sustain.size(), 2u);
        EXPECT_EQ (sustain[0].second, 127);
        EXPECT_NEAR (sustain[0].first, 480, 20);
        EXPECT_EQ (sustain[1].second, 0);
        EXPECT_NEAR (sustain[1].first, 1440, 20);
    }
}

// A dynamic is the part's: a piano's left hand in a voice of its own plays at it too, from where
// the file puts it (here under the left hand, on a beat the right hand holds through).
TEST_F (MusicXMLTimesPlayed, DynamicsReachEveryVoiceOfThePartWhereTheFilePutsThem)
{
    const juce::String attributes = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                                    "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const auto dynamic = [] (const char* mark, int staff) {
        return "<direction placement=\"below\"><direction-type><dynamics><" + juce::String (mark) + "/></dynamics></direction-type><staff>"
               + juce::String (staff) + "</staff></direction>";
    };
    const auto left = [] (const char* step) { return Note (step, 3, 1, "quarter", "<voice>5</voice><staff>2</staff>"); };
    const juce::String measure = "<measure number=\"1\">" + attributes + dynamic ("pp", 1) + Note ("C", 5, 4, "whole", "<voice>1</voice><staff>1</staff>")
                                 + "<backup><duration>4</duration></backup>" + left ("C") + left ("D") + dynamic ("ff", 2) + left ("E") + left ("F")
                                 + "</measure>";
    int err = -1;
    auto s = Open (Write ("dynamics.musicxml", OnePart (measure)), &err);
    ASSERT_EQ (err, 0);
    std::map<int, int> velocity; // key -> velocity
    for (const auto& n : Exported (*s).notes)
        velocity[n.key] = n.velocity;
    ASSERT_EQ (velocity.size(), 5u);
    const int pp = velocity[72];
    EXPECT_EQ (velocity[48], pp);
    EXPECT_EQ (velocity[50], pp);
    EXPECT_GT (velocity[52], pp + 30);
    EXPECT_EQ (velocity[53], velocity[52]);
}
