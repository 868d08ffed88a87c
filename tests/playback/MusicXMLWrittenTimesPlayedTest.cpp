// Imported MusicXML whose notes write their time in ways the value alone does not tell: each
// note still sounds where the file's durations put it.
#include <gtest/gtest.h>
#include <array>
#include <utility>
#include <vector>
#include "SmfEvents.h"
#include "formats/MusicXMLTestSupport.h"
#include "formats/WriteMusicXMLFile.h"
#include "PlayedNotes.h"

namespace
{
class MusicXMLWrittenTimesPlayed : public MusicXMLFixture
{
protected:
    // (start tick, key) of every note played, by start and key.
    std::vector<std::pair<int, int>> Played (CScore& s)
    {
        return PlayedNotes (s, m_dir.getChildFile ("out.mid"));
    }

    // A note of the voice; `more` may name "chord" and a tie's "start" or "stop" (as `<tied>`).
    static juce::String On (const char* step, int octave, int duration, const char* type, int voice, const juce::String& more = {})
    {
        return juce::String ("<note>") + (more.contains ("chord") ? "<chord/>" : "") + "<pitch><step>" + step + "</step><octave>" + juce::String (octave)
               + "</octave></pitch><duration>" + juce::String (duration) + "</duration><voice>" + juce::String (voice) + "</voice><type>" + type
               + "</type>" + (more.contains ("start") ? "<notations><tied type=\"start\"/></notations>" : "")
               + (more.contains ("stop") ? "<notations><tied type=\"stop\"/></notations>" : "") + "</note>";
    }

    // (start tick, key, length) of every note the part plays, read from the file or, with
    // `exported`, once written back as MusicXML and read again.
    std::vector<std::array<int, 3>> Sounded (const juce::String& measures, bool exported = false)
    {
        int err = -1;
        auto s = Open (Write ("times.musicxml", OnePart (measures)), &err);
        EXPECT_EQ (err, 0);
        if (s != nullptr && exported)
        {
            const juce::File f = m_dir.getChildFile ("exported.musicxml");
            EXPECT_TRUE (WriteMusicXMLFile (s.get(), &gScreenArtist, f));
            s = Open (f, &err);
            EXPECT_EQ (err, 0);
        }
        std::vector<std::array<int, 3>> notes;
        const juce::File mid = m_dir.getChildFile ("sounded.mid");
        if (s == nullptr || ! ExportMidiFile (s.get(), mid))
            return notes;
        for (const auto& n : smf_test::Read (mid).Sorted())
            notes.push_back ({ (int) n.on, n.key, (int) (n.off - n.on) });
        return notes;
    }

    std::vector<std::pair<int, int>> PlayedPart (const juce::String& measures)
    {
        int err = -1;
        auto s = Open (Write ("times.musicxml", OnePart (measures)), &err);
        EXPECT_EQ (err, 0);
        return s != nullptr && err == 0 ? Played (*s) : std::vector<std::pair<int, int>> {};
    }

    // What the part plays once exported to MusicXML and read again.
    std::vector<std::pair<int, int>> PlayedAgain (const juce::String& measures)
    {
        int err = -1;
        auto s = Open (Write ("times.musicxml", OnePart (measures)), &err);
        const juce::File exported = m_dir.getChildFile ("exported.musicxml");
        if (s == nullptr || err != 0 || ! WriteMusicXMLFile (s.get(), &gScreenArtist, exported))
        {
            ADD_FAILURE() << "not exported";
            return {};
        }
        auto again = Open (exported, &err);
        EXPECT_EQ (err, 0);
        return again != nullptr && err == 0 ? Played (*again) : std::vector<std::pair<int, int>> {};
    }

    // A note of voice 1 with the given duration and the elements between pitch and type.
    static juce::String Pitched (const char* step, int octave, int duration, const char* type, const juce::String& before = {},
                                 const juce::String& after = {})
    {
        return "<note>" + before + "<pitch><step>" + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>"
               + juce::String (duration) + "</duration><voice>1</voice><type>" + type + "</type>" + after + "</note>";
    }
};

const char* const kTriplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
const char* const kSextuplet = "<time-modification><actual-notes>6</actual-notes><normal-notes>4</normal-notes></time-modification>";
} // namespace

// A chord's further notes stand with its first note and leave the time where that note ends,
// whatever duration they write: the next note, and the voice the backup returns to, keep
// their places.
TEST_F (MusicXMLWrittenTimesPlayed, ChordNotesLeaveTheTimeWhereTheirFirstNoteEnds)
{
    struct TCase
    {
        const char* name;
        juce::String chord; // the first beat (divisions 6) of a 2/4 measure
        int next; // the tick of the note after it
    } const cases[] = {
        // the partner of a triplet's note written with a plain eighth's duration
        { "triplet partner timed as a plain eighth",
          Pitched ("E", 4, 2, "eighth", {}, kTriplet) + Pitched ("G", 4, 3, "eighth", "<chord/>", kTriplet) + Pitched ("F", 4, 2, "eighth", {}, kTriplet)
              + Pitched ("E", 4, 2, "eighth", {}, kTriplet),
          480 },
        { "partner longer than its first note", Pitched ("E", 4, 3, "eighth") + Pitched ("G", 4, 6, "quarter", "<chord/>") + Pitched ("E", 4, 3, "eighth"), 480 },
        { "partner shorter than its first note", Pitched ("E", 4, 6, "quarter") + Pitched ("G", 4, 3, "eighth", "<chord/>"), 480 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String measures = "<measure number=\"1\">" + Attr (6, 2, 4) + c.chord + Pitched ("A", 4, 6, "quarter")
                                      + "<backup><duration>12</duration></backup>"
                                      + "<note><pitch><step>C</step><octave>3</octave></pitch><duration>12</duration><voice>2</voice><type>half</type></note>"
                                      + "</measure><measure number=\"2\">" + Pitched ("B", 4, 12, "half") + "</measure>";
        const auto played = PlayedPart (measures);
        ASSERT_FALSE (played.empty());
        // the chord at 0 with the lower voice, A at the second beat, B at the next measure
        EXPECT_EQ (played.front(), std::make_pair (0, 48));
        EXPECT_EQ (std::count (played.begin(), played.end(), std::make_pair (c.next, 69)), 1);
        EXPECT_EQ (played.back(), std::make_pair (960, 71));
        EXPECT_EQ (std::count_if (played.begin(), played.end(), [] (const auto& p) { return p.first == 0; }), 3); // C3, E4, G4
    }
}

// Slashed graces between the sixteenths of a crowded measure each sound just before the note
// they are written before, after the note before them, however little room the measure
// first gives them.
TEST_F (MusicXMLWrittenTimesPlayed, GracesAmongSixteenthsPlayBeforeTheirOwnNote)
{
    const auto note = [this] (const char* step, int octave, int duration, const char* type, const char* alter = "") {
        return juce::String ("<note><pitch><step>") + step + "</step>" + alter + "<octave>" + juce::String (octave) + "</octave></pitch><duration>"
               + juce::String (duration) + "</duration><voice>1</voice><type>" + type + "</type></note>";
    };
    const auto grace = [] (const char* step, const char* alter = "") {
        return juce::String ("<note><grace slash=\"yes\"/><pitch><step>") + step + "</step>" + alter
               + "<octave>5</octave></pitch><voice>1</voice><type>eighth</type></note>";
    };
    const char* flat = "<alter>-1</alter>";
    juce::String second;
    for (const char* step : { "B", "F", "E", "D" })
        second << note (step, 5, 1, "16th", juce::String (step) == "B" || juce::String (step) == "E" ? flat : "");
    second << note ("G", 5, 4, "quarter") << note ("B", 5, 1, "16th", flat) << note ("F", 5, 1, "16th") << grace ("E", flat)
           << note ("D", 5, 1, "16th") << grace ("C") << note ("B", 4, 1, "16th", flat) << note ("C", 5, 4, "quarter");
    const juce::String measures = "<measure number=\"1\">" + Attr (4, 4, 4) + "<note><rest/><duration>16</duration><voice>1</voice><type>whole</type></note>"
                                  + "</measure><measure number=\"2\">" + second + "</measure>";
    const auto played = PlayedPart (measures);
    ASSERT_EQ (played.size(), 12u);
    const auto at = [&played] (int key, int from) {
        for (const auto& [tick, k] : played)
            if (k == key && tick >= from)
                return tick;
        return -1;
    };
    const int bar = 1920;
    // the main notes keep their places; E flat falls between F and D, C between D and B flat
    EXPECT_EQ (at (77, bar + 960), bar + 1080);
    EXPECT_EQ (at (74, bar + 960), bar + 1200);
    EXPECT_EQ (at (70, bar), bar + 1320);
    const int eFlat = at (75, bar + 960), c = at (72, bar + 960);
    EXPECT_GT (eFlat, bar + 1080);
    EXPECT_LT (eFlat, bar + 1200);
    EXPECT_GT (c, bar + 1200);
    EXPECT_LT (c, bar + 1320);
}

// A tie in a voice that moves up to the other staff of a piano joins its notes there: the
// note it ends at is not struck again.
TEST_F (MusicXMLWrittenTimesPlayed, TiesOfAVoiceOnItsOtherStaffJoin)
{
    const auto on = [] (const char* step, int octave, int duration, const char* type, int voice, int staff, const char* tie = nullptr) {
        const juce::String t = tie != nullptr ? juce::String ("<tie type=\"") + tie + "\"/>" : juce::String();
        const juce::String tied = tie != nullptr ? juce::String ("<notations><tied type=\"") + tie + "\"/></notations>" : juce::String();
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>"
               + juce::String (duration) + "</duration>" + t + "<voice>" + juce::String (voice) + "</voice><type>" + type + "</type><staff>"
               + juce::String (staff) + "</staff>" + tied + "</note>";
    };
    const juce::String attr = "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                              "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const juce::String measures = "<measure number=\"1\">" + attr + on ("C", 5, 4, "whole", 1, 1) + "<backup><duration>4</duration></backup>"
                                  + on ("F", 3, 1, "quarter", 5, 2) + on ("E", 3, 1, "quarter", 5, 2) + on ("E", 4, 1, "quarter", 5, 1)
                                  + on ("A", 4, 1, "quarter", 5, 1, "start") + "</measure><measure number=\"2\">" + on ("E", 5, 4, "whole", 1, 1)
                                  + "<backup><duration>4</duration></backup>" + on ("A", 4, 1, "quarter", 5, 1, "stop") + on ("C", 4, 1, "quarter", 5, 2)
                                  + on ("B", 3, 2, "half", 5, 2) + "</measure>";
    const auto played = PlayedPart (measures);
    ASSERT_EQ (played.size(), 8u);
    EXPECT_EQ (std::count (played.begin(), played.end(), std::make_pair (1440, 69)), 1);
    EXPECT_EQ (std::count_if (played.begin(), played.end(), [] (const auto& p) { return p.second == 69; }), 1);
    EXPECT_EQ (PlayedAgain (measures), played);
}

// A tie the file writes for the sound only (tie without tied, as some programs write a tie into
// another voice) still joins its notes, in its voice and into another: neither end note is
// struck again.
TEST_F (MusicXMLWrittenTimesPlayed, TiesWrittenForTheSoundOnlyJoin)
{
    const auto tied = [] (const char* step, int octave, int duration, const char* type, int voice, const char* tie = nullptr) {
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>"
               + juce::String (duration) + "</duration>" + (tie != nullptr ? juce::String ("<tie type=\"") + tie + "\"/>" : juce::String())
               + "<voice>" + juce::String (voice) + "</voice><type>" + type + "</type></note>";
    };
    const juce::String measures = "<measure number=\"1\">" + Attr (1, 2, 4) + tied ("G", 4, 1, "quarter", 1) + tied ("C", 5, 1, "quarter", 1, "start")
                                  + "<backup><duration>2</duration></backup>" + tied ("E", 4, 2, "half", 2, "start") + "</measure><measure number=\"2\">"
                                  + tied ("C", 5, 1, "quarter", 1, "stop") + tied ("D", 5, 1, "quarter", 1) + "<backup><duration>2</duration></backup>"
                                  + tied ("E", 4, 2, "half", 3, "stop") + "</measure>";
    const auto played = PlayedPart (measures);
    const std::vector<std::pair<int, int>> expected { { 0, 64 }, { 0, 67 }, { 480, 72 }, { 1440, 74 } };
    EXPECT_EQ (played, expected);
}

// A pickup whose first note comes after a gap (a forward) ties that note into the next
// measure like any other: the note it ends at is not struck again.
TEST_F (MusicXMLWrittenTimesPlayed, TiesOutOfAPickupAfterAGapJoin)
{
    const juce::String start = "<notations><tied type=\"start\"/></notations>", stop = "<notations><tied type=\"stop\"/></notations>";
    const juce::String measures = "<measure number=\"1\">" + Attr (8, 2, 4) + "<forward><duration>2</duration></forward>"
                                  + Pitched ("A", 4, 4, "eighth", {}, start) + "</measure><measure number=\"2\">" + Pitched ("A", 4, 4, "eighth", {}, stop)
                                  + Pitched ("A", 4, 4, "eighth") + Pitched ("C", 5, 8, "quarter") + "</measure>";
    const auto played = PlayedPart (measures);
    // the pickup's A from the first beat on, sounding into the measure; the next A and C
    const std::vector<std::pair<int, int>> expected { { 0, 69 }, { 480, 69 }, { 720, 72 } };
    EXPECT_EQ (played, expected);
}

// A tie from one voice into a chord of another sounds its note on through the chord, which
// strikes only its other notes; the export plays the same.
TEST_F (MusicXMLWrittenTimesPlayed, TiesIntoAnotherVoicesChordStrikeOnlyItsOtherNotes)
{
    const juce::String measures = "<measure number=\"1\">" + Attr (1, 2, 4) + On ("G", 4, 1, "quarter", 1) + On ("C", 5, 1, "quarter", 1, "start")
                                  + "<backup><duration>2</duration></backup>" + On ("E", 4, 2, "half", 2) + "</measure><measure number=\"2\">"
                                  + "<note><rest/><duration>2</duration><voice>1</voice><type>half</type></note><backup><duration>2</duration></backup>"
                                  + On ("A", 4, 1, "quarter", 2) + On ("C", 5, 1, "quarter", 2, "chord stop") + On ("B", 4, 1, "quarter", 2) + "</measure>";
    const auto played = PlayedPart (measures);
    const std::vector<std::pair<int, int>> expected { { 0, 64 }, { 0, 67 }, { 480, 72 }, { 960, 69 }, { 1440, 71 } };
    EXPECT_EQ (played, expected);
    EXPECT_EQ (PlayedAgain (measures), played);
}

// The same tie into a chord that starts after the tied note's end: the note sounds on to the
// chord's end, and the export writes the tie so that it plays the same.
TEST_F (MusicXMLWrittenTimesPlayed, TiesIntoALaterChordOfAnotherVoicePlayTheSameAfterExport)
{
    const juce::String measures = "<measure number=\"1\">" + Attr (1, 2, 4) + On ("G", 4, 1, "quarter", 1) + On ("C", 5, 1, "quarter", 1, "start")
                                  + "<backup><duration>2</duration></backup>" + On ("E", 4, 2, "half", 2) + "</measure><measure number=\"2\">"
                                  + "<note><rest/><duration>2</duration><voice>1</voice><type>half</type></note><backup><duration>2</duration></backup>"
                                  + On ("B", 4, 1, "quarter", 2) + On ("A", 4, 1, "quarter", 2) + On ("C", 5, 1, "quarter", 2, "chord stop") + "</measure>";
    const auto played = PlayedPart (measures);
    ASSERT_EQ (played.size(), 5u);
    EXPECT_EQ (std::count_if (played.begin(), played.end(), [] (const auto& p) { return p.second == 72; }), 1);
    EXPECT_EQ (PlayedAgain (measures), played);
}

// Beamed sextuplets whose brackets the file writes a note off their groups (each stops on a
// group's third note and starts on its fourth): the bracket crosses the tuplet of the next beam,
// and the export writes them so that a reader does not take one as nested in the other; every
// note keeps its sixth of a quarter.
TEST_F (MusicXMLWrittenTimesPlayed, CrossingTupletsPlayTheSameAfterExport)
{
    const auto sixth = [] (const char* step, int octave, const char* beam, const char* bracket = nullptr) {
        juce::String more = kSextuplet;
        if (beam != nullptr)
            more << "<beam number=\"1\">" << beam << "</beam>";
        if (bracket != nullptr)
            more << "<notations><tuplet type=\"" << bracket << "\"/></notations>";
        return step == nullptr ? "<note><rest/><duration>1</duration><voice>1</voice><type>16th</type>" + more + "</note>"
                               : Pitched (step, octave, 1, "16th", {}, more);
    };
    juce::String group;
    group << sixth (nullptr, 0, nullptr) << sixth ("C", 5, "begin") << sixth ("E", 5, "continue", "stop") << sixth ("C", 6, "continue", "start")
          << sixth ("E", 5, "continue") << sixth ("C", 5, "end");
    const juce::String measures = "<measure number=\"1\">" + Attr (6, 2, 4) + group + group + "</measure>";
    const auto played = PlayedPart (measures);
    ASSERT_EQ (played.size(), 10u);
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ (played[i].first, 80 * (int) (i + 1 + i / 5)) << "note " << i;
    EXPECT_EQ (PlayedAgain (measures), played);
}

// An 8va line of the upper voice covers the other voice's notes only where they stand under it:
// they play the pitch the file gives, and the export writes them so that they play it again.
TEST_F (MusicXMLWrittenTimesPlayed, OctaveLineOfOneVoiceShiftsTheOtherOnlyUnderItAfterExport)
{
    const juce::String start = "<direction><direction-type><octave-shift type=\"down\" size=\"8\"/></direction-type></direction>";
    const juce::String stop = "<direction><direction-type><octave-shift type=\"stop\" size=\"8\"/></direction-type></direction>";
    const auto rest = [] (int voice) { return "<note><rest/><duration>1</duration><voice>" + juce::String (voice) + "</voice><type>quarter</type></note>"; };
    struct TCase
    {
        const char* name;
        juce::String upper, lower;
        std::pair<int, int> expected; // a note of the lower voice: (tick, key)
    } const cases[] = {
        { "a line starting after the lower voice's note", On ("C", 5, 1, "quarter", 1) + On ("D", 5, 1, "quarter", 1) + start + On ("E", 5, 1, "quarter", 1) + On ("F", 5, 1, "quarter", 1) + stop,
          On ("A", 3, 2, "half", 2) + rest (2) + rest (2), { 0, 57 } },
        { "a line stopping before the lower voice's note", start + On ("C", 5, 1, "quarter", 1) + On ("D", 5, 1, "quarter", 1) + stop + On ("E", 5, 1, "quarter", 1) + On ("F", 5, 1, "quarter", 1),
          rest (2) + rest (2) + rest (2) + On ("B", 4, 1, "quarter", 2), { 1440, 71 } },
        { "a line over the lower voice's note, stopped before it is written", start + On ("C", 5, 1, "quarter", 1) + On ("D", 5, 1, "quarter", 1) + stop + On ("E", 5, 1, "quarter", 1) + On ("F", 5, 1, "quarter", 1),
          rest (2) + On ("A", 4, 1, "quarter", 2) + rest (2) + rest (2), { 480, 69 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String measures = "<measure number=\"1\">" + Attr (1, 4, 4) + c.upper + "<backup><duration>4</duration></backup>" + c.lower + "</measure>";
        const auto played = PlayedPart (measures);
        ASSERT_EQ (played.size(), 5u);
        EXPECT_NE (std::find (played.begin(), played.end(), c.expected), played.end());
        EXPECT_EQ (PlayedAgain (measures), played);
    }
}

// Grace notes the file writes after the start of an 8va line, before its first note, stand under
// the line: they play the pitch the file gives, and the same once exported, whether the line
// starts the measure or starts at a note after another.
TEST_F (MusicXMLWrittenTimesPlayed, GracesAtTheStartOfAnOctaveLinePlayTheirPitchAfterExport)
{
    const juce::String grace = "<note><grace/><pitch><step>G</step><octave>6</octave></pitch><voice>1</voice><type>16th</type></note>";
    const juce::String start = "<direction><direction-type><octave-shift type=\"down\" size=\"8\"/></direction-type></direction>";
    const juce::String stop = "<direction><direction-type><octave-shift type=\"stop\" size=\"8\"/></direction-type></direction>";
    const struct
    {
        const char* what;
        juce::String before; // what the measure holds before the line
        size_t notes;
    } cases[] = {
        { "at the measure's start", {}, 3 },
        { "at a note after another", On ("B", 5, 1, "quarter", 1), 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::String measures = "<measure number=\"1\">" + Attr (1, (int) c.notes - 1, 4) + c.before + start + grace
                                      + On ("E", 6, 1, "quarter", 1) + On ("D", 6, 1, "quarter", 1) + stop + "</measure>";
        const auto played = PlayedPart (measures);
        ASSERT_EQ (played.size(), c.notes);
        EXPECT_EQ (std::count_if (played.begin(), played.end(), [] (const auto& p) { return p.second == 91; }), 1); // G6
        EXPECT_EQ (PlayedAgain (measures), played);
    }
}

// A voice that starts on the lower staff and writes a note on the upper one under that staff's
// 8va line: the note plays the pitch the file gives, directly imported and after an export.
TEST_F (MusicXMLWrittenTimesPlayed, CrossStaffNoteUnderAnOctaveLinePlaysItsPitch)
{
    const auto note = [] (const char* step, int octave, int staff) {
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type><staff>"
               + juce::String (staff) + "</staff></note>";
    };
    const auto shift = [] (const char* type) {
        return juce::String ("<direction><direction-type><octave-shift type=\"") + type + "\" size=\"8\"/></direction-type><staff>1</staff></direction>";
    };
    const juce::String measures = "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>2</beats><beat-type>4</beat-type></time><staves>2</staves>"
                                  "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                                  + shift ("down") + note ("C", 3, 2) + note ("E", 5, 1) + shift ("stop") + "</measure>";
    const auto played = PlayedPart (measures);
    const std::vector<std::pair<int, int>> expected { { 0, 48 }, { 480, 76 } };
    EXPECT_EQ (played, expected);
    EXPECT_EQ (PlayedAgain (measures), played);
}

// Divisions too coarse for a sixteenth (17 to the quarter: a sixteenth written as 4) round the
// durations, not the sound: each note sounds as long as in a file that counts it exactly, a
// staccato one too, and the same once exported.
TEST_F (MusicXMLWrittenTimesPlayed, CoarseDivisionsRoundTheDurationsNotTheSound)
{
    const auto measure = [] (int divisions) {
        const int sixteenth = divisions / 4;
        juce::String m = "<measure number=\"1\">" + Attr (divisions, 2, 4);
        const char* steps[] = { "C", "D", "E", "F", "G", "A", "B", "C" };
        for (int i = 0; i < 8; ++i)
            m << Pitched (steps[i], i == 7 ? 6 : 5, sixteenth, "16th", {},
                          i % 2 == 1 ? "<notations><articulations><staccato/></articulations></notations>" : "");
        return m + "</measure>";
    };
    const auto exact = Sounded (measure (4));
    ASSERT_EQ (exact.size(), 8u);
    for (size_t i = 0; i < exact.size(); ++i)
        EXPECT_EQ (exact[i][0], 120 * (int) i) << "note " << i;
    EXPECT_EQ (Sounded (measure (17)), exact);
    EXPECT_EQ (Sounded (measure (17), true), exact);
}

// A half-note chord of four dots (the value shows three) keeps the time the file gives it: the 32nd
// after it starts an eighth of an eighth before the barline, where the file puts it, and the
// next measure on its beat, read and once exported.
TEST_F (MusicXMLWrittenTimesPlayed, AValueOfFourDotsKeepsItsTime)
{
    const juce::String fourDots = "<dot/><dot/><dot/><dot/>";
    const juce::String measures = "<measure number=\"1\">" + Attr (24, 4, 4) + Pitched ("F", 4, 93, "half", {}, fourDots)
                                  + Pitched ("C", 5, 93, "half", "<chord/>", fourDots) + Pitched ("F", 5, 3, "32nd") + "</measure><measure number=\"2\">" + Pitched ("A", 4, 96, "whole") + "</measure>";
    const auto played = PlayedPart (measures);
    const std::vector<std::pair<int, int>> expected { { 0, 65 }, { 0, 72 }, { 1860, 77 }, { 1920, 69 } };
    EXPECT_EQ (played, expected);
    EXPECT_EQ (PlayedAgain (measures), played);
}
