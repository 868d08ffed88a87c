// Where imported notes stand in their measure: backups and forwards count as the file counts
// them, a voice that overlaps itself keeps every note where the file puts it, and the time a
// voice skips is filled exactly. Each note then plays at the file's time, and so does every
// measure after it.
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>
#include "SmfEvents.h"
#include "formats/MusicXMLTestSupport.h"
#include "items/CRest.h"
#include "PlayedNotes.h"

namespace
{
class MusicXMLPositionsPlayed : public MusicXMLFixture
{
protected:
    // (start tick, key) of every note played, by start and key.
    std::vector<std::pair<int, int>> Played (CScore& s)
    {
        return PlayedNotes (s, m_dir.getChildFile ("out.mid"));
    }

    // A one-part document: measure 1 is the attributes (divisions given, 4/4) and `first`;
    // measure 2 holds one quarter C4, so that a drift of measure 1 shows in the next one.
    std::unique_ptr<CScore> OpenTwoMeasures (int divisions, const juce::String& first, const juce::String& attributes = {})
    {
        const juce::String measures = "<measure number=\"1\">" + (attributes.isNotEmpty() ? attributes : Attr (divisions)) + first
                                      + "</measure><measure number=\"2\">" + Note ("C", 4, divisions, "quarter", "<voice>1</voice>")
                                      + "</measure>";
        int err = -1;
        auto s = Open (Write ("positions.musicxml", OnePart (measures)), &err);
        EXPECT_EQ (err, 0);
        return s;
    }

    // OpenTwoMeasures, checking that measure 1 plays `played` (clock, pitch, with the next
    // measure's first) and keeps its meter's length.
    std::unique_ptr<CScore> OpenPlaying (int divisions, const juce::String& first, const std::vector<std::pair<int, int>>& played)
    {
        auto s = OpenTwoMeasures (divisions, first);
        if (s != nullptr)
        {
            EXPECT_EQ (Played (*s), played);
            EXPECT_EQ (s->GetBar (0)->GetBarClocks(), 1920);
        }
        return s;
    }

    // A first measure of 4/4 at divisions 4, the notes it plays (clock, pitch) with the next
    // measure's first, and a measure that keeps its meter's length.
    struct TFourFourCase
    {
        const char* name;
        juce::String first;
        std::vector<std::pair<int, int>> played;
    };
    template <size_t N>
    void ExpectFourFourCasesPlay (const TFourFourCase (&cases)[N])
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto s = OpenPlaying (4, c.first, c.played);
            ASSERT_NE (s, nullptr);
        }
    }

    // The voices of measure 1's notes below C5 (the upper voice's note), in the order met.
    static std::vector<int> VoicesBelowC5 (CScore& s)
    {
        std::vector<int> voices;
        for (const auto& r : Notes (s, 0))
            if (r.measure == 0 && r.pitch < 72 && std::find (voices.begin(), voices.end(), r.voice) == voices.end())
                voices.push_back (r.voice);
        return voices;
    }

    static juce::String Backup (int d) { return "<backup><duration>" + juce::String (d) + "</duration></backup>"; }
    static juce::String Forward (int d) { return "<forward><duration>" + juce::String (d) + "</duration></forward>"; }
    static juce::String Voice (int v) { return "<voice>" + juce::String (v) + "</voice>"; }
};
} // namespace

// A backup past the measure's start puts what follows at the start, and the forward after it
// first pays back what the backup went below the start: the voice goes on where the file's
// count puts it, and the next measure starts on time.
TEST_F (MusicXMLPositionsPlayed, ForwardAfterABackupPastTheStartGoesOnWhereTheFileCounts)
{
    const TFourFourCase cases[] = {
        { "backup far past the start, then forward to the half",
          Note ("C", 5, 16, "whole", Voice (1)) + Backup (400) + Note ("D", 4, 2, "eighth", Voice (2)) + Forward (390)
              + Note ("E", 4, 8, "half", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 960, 64 }, { 1920, 60 } } },
        { "backup past the start with notes at the start and no forward",
          Note ("C", 5, 16, "whole", Voice (1)) + Backup (384) + Note ("E", 4, 16, "whole", Voice (2)),
          { { 0, 64 }, { 0, 72 }, { 1920, 60 } } },
        { "forward paying part of the debt, then the rest",
          Note ("C", 5, 16, "whole", Voice (1)) + Backup (100) + Forward (40) + Forward (52) + Note ("E", 4, 8, "half", Voice (2)),
          { { 0, 72 }, { 960, 64 }, { 1920, 60 } } },
    };
    ExpectFourFourCasesPlay (cases);
}

// A voice that goes back into its own time keeps every item where the file puts it: a rest the
// later item falls inside is cut there (an unseen rest stays unseen), a note sounds on and the
// later notes take a voice free there, shown without rests of their own; overlaps of a clock
// or two are the file's rounding of a tuplet and change nothing.
TEST_F (MusicXMLPositionsPlayed, VoiceOverlappingItselfKeepsTheFilesPlaces)
{
    const juce::String hiddenRest = "<note print-object=\"no\"><rest/><duration>12</duration><voice>2</voice><type>quarter</type><dot/></note>";
    const juce::String hiddenQuarter = "<note print-object=\"no\"><rest/><duration>8</duration><voice>2</voice><type>quarter</type></note>";
    const juce::String hiddenDottedEighth = "<note print-object=\"no\"><rest/><duration>6</duration><voice>2</voice><type>eighth</type><dot/></note>";
    const juce::String upper = Note ("C", 5, 32, "whole", Voice (1)) + Backup (32);
    const juce::String triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
    struct TCase
    {
        const char* name;
        int divisions;
        juce::String first;
        std::vector<std::pair<int, int>> played;
        bool sameVoice; // the notes under the whole C5 stay in one voice
        size_t rests;   // in measure 1, all unseen
    } const cases[] = {
        { "a note inside an unseen rest of its voice", 8,
          upper + Note ("D", 4, 8, "quarter", Voice (2)) + hiddenRest + Backup (8) + Forward (6) + Note ("E", 4, 2, "16th", Voice (2))
              + Note ("G", 4, 8, "quarter", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 1080, 64 }, { 1200, 67 }, { 1920, 60 } }, true, 2 },
        { "an unseen rest inside an unseen rest of its voice", 8,
          upper + Note ("D", 4, 16, "half", Voice (2)) + hiddenQuarter + Backup (4) + hiddenDottedEighth
              + Note ("E", 4, 6, "eighth", Voice (2) + "<dot/>"),
          { { 0, 62 }, { 0, 72 }, { 1560, 64 }, { 1920, 60 } }, true, 2 },
        { "a note inside a held note of its voice", 8,
          upper + Note ("A", 3, 16, "half", Voice (2)) + Backup (12) + Note ("E", 4, 6, "eighth", Voice (2) + "<dot/>")
              + Note ("E", 4, 6, "eighth", Voice (2) + "<dot/>") + Note ("G", 3, 16, "half", Voice (2)),
          { { 0, 57 }, { 0, 72 }, { 240, 64 }, { 600, 64 }, { 960, 55 }, { 1920, 60 } }, false, 1 },
        { "a backup of a tuplet's rounding", 480,
          Note ("C", 4, 161, "eighth", Voice (1) + triplet) + Note ("D", 4, 161, "eighth", Voice (1) + triplet)
              + Note ("E", 4, 161, "eighth", Voice (1) + triplet) + Backup (3) + Note ("F", 4, 480, "quarter", Voice (1))
              + Note ("G", 4, 960, "half", Voice (1)),
          { { 0, 60 }, { 160, 62 }, { 320, 64 }, { 480, 65 }, { 960, 67 }, { 1920, 60 } }, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenPlaying (c.divisions, c.first, c.played);
        ASSERT_NE (s, nullptr);
        // the lower voice shows no rest: the file shows none
        std::vector<CRest*> rests;
        for (const auto& [bar, rest] : TrackItemsByBar<CRest> (*s, REST_OBJ))
            if (bar == 0)
                rests.push_back (rest);
        ASSERT_EQ (rests.size(), c.rests);
        for (const CRest* rest : rests)
            EXPECT_TRUE (rest->IsHidden()) << "rest at " << rest->GetClock() << " voice " << rest->GetVoice();
        const std::vector<int> voices = VoicesBelowC5 (*s);
        ASSERT_FALSE (voices.empty());
        EXPECT_EQ (voices.size() == 1, c.sameVoice);
    }
}

// A backup of a division into a voice whose durations are its notes' exact values is the file's
// placement, however short the overlap: the note plays where the file puts it and the measures
// after it keep their time. A voice whose durations round its notes (triplets written a clock
// long), or whose notes a backup past the start left late, is taken back by a few divisions:
// its notes stay end to end in their voice.
TEST_F (MusicXMLPositionsPlayed, BackupOfADivisionIntoAVoiceOfExactDurationsKeepsTheFilesPlace)
{
    const juce::String triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
    struct TCase
    {
        const char* name;
        int divisions;
        juce::String first;
        std::vector<std::pair<int, int>> played;
        bool sameVoice; // the notes below C5 stay in one voice
    } const cases[] = {
        { "plain eighths, a backup of a division, a note and a rest of a division", 48,
          Note ("C", 4, 24, "eighth", Voice (1)) + Note ("D", 4, 24, "eighth", Voice (1)) + Note ("E", 4, 24, "eighth", Voice (1))
              + Note ("F", 4, 24, "eighth", Voice (1)) + Backup (1) + Note ("G", 4, 24, "eighth", Voice (1))
              + "<note><rest/><duration>1</duration><voice>1</voice><type>128th</type>" + triplet + "</note>"
              + Note ("A", 4, 72, "quarter", Voice (1) + "<dot/>"),
          { { 0, 60 }, { 240, 62 }, { 480, 64 }, { 720, 65 }, { 950, 67 }, { 1200, 69 }, { 1920, 60 } }, false },
        { "triplets a clock long each, taken back by more than that", 480,
          Note ("C", 4, 161, "eighth", Voice (1) + triplet) + Note ("D", 4, 161, "eighth", Voice (1) + triplet)
              + Note ("E", 4, 161, "eighth", Voice (1) + triplet) + Backup (5) + Note ("F", 4, 480, "quarter", Voice (1))
              + Note ("G", 4, 960, "half", Voice (1)),
          { { 0, 60 }, { 160, 62 }, { 320, 64 }, { 480, 65 }, { 960, 67 }, { 1920, 60 } }, true },
        { "a voice started a division before the measure, backed up and forward by a quarter", 48,
          Note ("C", 5, 192, "whole", Voice (1)) + Backup (193) + Note ("D", 4, 48, "quarter", Voice (2))
              + Note ("E", 4, 48, "quarter", Voice (2)) + Backup (48) + Forward (48) + Note ("F", 4, 96, "half", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 480, 64 }, { 960, 65 }, { 1920, 60 } }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenPlaying (c.divisions, c.first, c.played);
        ASSERT_NE (s, nullptr);
        const std::vector<int> voices = VoicesBelowC5 (*s);
        ASSERT_FALSE (voices.empty());
        EXPECT_EQ (voices.size() == 1, c.sameVoice);
    }
}

// The time a voice skips is filled by rests that last it exactly: a triplet value where the
// time is one, plain values where they fill it, and no rest for the clocks a file's rounding
// leaves over.
TEST_F (MusicXMLPositionsPlayed, SkippedTimeIsFilledByTheRestsThatLastIt)
{
    const juce::String triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
    const juce::String upper = Note ("C", 5, 1920, "whole", Voice (1)) + Backup (1920);
    const juce::String d = Note ("D", 4, 160, "eighth", Voice (2) + triplet), e = Note ("E", 4, 160, "eighth", Voice (2) + triplet);
    using TRest = std::tuple<int, int, int>; // clock, clocks, value index (1 the whole)
    struct TCase
    {
        const char* name;
        juce::String first; // divisions 480
        std::vector<std::pair<int, int>> played;
        std::vector<TRest> rests; // of the lower voice in measure 1
    } const cases[] = {
        { "a forward of a triplet eighth in a triplet",
          upper + d + e + Forward (160) + Note ("F", 4, 480, "quarter", Voice (2)) + Note ("G", 4, 960, "half", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 160, 64 }, { 480, 65 }, { 960, 67 }, { 1920, 60 } },
          { { 320, 160, 4 } } },
        { "a forward that ends a triplet and skips an eighth",
          upper + d + e + Forward (400) + Note ("F", 4, 240, "eighth", Voice (2)) + Note ("G", 4, 960, "half", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 160, 64 }, { 720, 65 }, { 960, 67 }, { 1920, 60 } },
          { { 320, 160, 4 }, { 480, 240, 4 } } },
        { "a voice starting two triplet eighths late",
          upper + Forward (320) + e + Note ("F", 4, 480, "quarter", Voice (2)) + Note ("G", 4, 960, "half", Voice (2)),
          { { 0, 72 }, { 320, 64 }, { 480, 65 }, { 960, 67 }, { 1920, 60 } },
          { { 0, 320, 3 } } },
        { "a forward the file rounds: the note after plays where the rest ends",
          upper + d + e + Forward (163) + Note ("F", 4, 477, "quarter", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 160, 64 }, { 480, 65 }, { 1920, 60 } },
          { { 320, 160, 4 } } },
        { "a forward the file rounds short of a triplet eighth",
          upper + d + e + Forward (158) + Note ("F", 4, 482, "quarter", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 160, 64 }, { 480, 65 }, { 1920, 60 } },
          { { 320, 160, 4 } } },
        { "a gap of a few clocks",
          upper + d + e + Note ("F", 4, 480, "quarter", Voice (2)) + Forward (7) + Note ("G", 4, 480, "quarter", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 160, 64 }, { 320, 65 }, { 800, 67 }, { 1920, 60 } },
          {} },
        { "plain time and a triplet 128th",
          upper + Forward (490) + Note ("F", 4, 480, "quarter", Voice (2)),
          { { 0, 72 }, { 490, 65 }, { 1920, 60 } },
          { { 0, 480, 3 }, { 480, 10, 8 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenPlaying (480, c.first, c.played);
        ASSERT_NE (s, nullptr);
        std::vector<TRest> rests;
        for (const auto& [bar, rest] : TrackItemsByBar<CRest> (*s, REST_OBJ))
            if (bar == 0 && rest->GetVoice() == 1)
                rests.emplace_back ((int) rest->GetClock(), (int) std::lround (rest->GetDuration()), rest->GetNoteIndex());
        EXPECT_EQ (rests, c.rests);
    }
}

// A rest longer than the meter, in a measure holding more than its meter, keeps the notes of
// its voice after it in place: it stays as written, unseen, and lasts its value.
TEST_F (MusicXMLPositionsPlayed, RestLongerThanTheMeterKeepsTheNotesAfterIt)
{
    const juce::String first = Note ("C", 5, 16, "whole", Voice (1)) + Note ("D", 5, 16, "whole", Voice (1)) + Backup (32)
                               + "<note print-object=\"no\"><rest/><duration>24</duration><voice>2</voice><type>whole</type><dot/></note>"
                               + Note ("A", 3, 8, "half", Voice (2));
    auto s = OpenTwoMeasures (4, first);
    ASSERT_NE (s, nullptr);
    const std::vector<std::pair<int, int>> played = { { 0, 72 }, { 1920, 74 }, { 2880, 57 }, { 3840, 60 } };
    EXPECT_EQ (Played (*s), played);
    std::vector<std::pair<int, int>> rests; // clock, clocks
    for (const auto& [bar, rest] : TrackItemsByBar<CRest> (*s, REST_OBJ))
        if (bar == 0)
        {
            rests.emplace_back ((int) rest->GetClock(), (int) std::lround (rest->GetDuration()));
            EXPECT_TRUE (rest->IsHidden()) << "rest at " << rest->GetClock();
        }
    const std::vector<std::pair<int, int>> kept = { { 0, 2880 } };
    EXPECT_EQ (rests, kept);
}

// A file that rounds each note of a tuplet up (69 of 480 divisions for 68 4/7) and backs up
// by the excess after each group counts from where its durations put it: the voice backed up
// to the measure's start by the file's total starts there with nothing owed, so that its own
// backups and forwards put its notes on the beats the file gives.
TEST_F (MusicXMLPositionsPlayed, BackupThatCorrectsATupletsRoundingCountsFromTheFilesPlace)
{
    const auto septuplet = [] (const char* step, int octave, int voice) {
        juce::String group;
        for (int i = 0; i < 7; ++i)
            group << "<note><pitch><step>" << step << "</step><octave>" << octave << "</octave></pitch><duration>69</duration>" << Voice (voice)
                  << "<type>16th</type><time-modification><actual-notes>7</actual-notes><normal-notes>4</normal-notes></time-modification></note>";
        return group;
    };
    const auto septupletBackedUp = [] (const char* step, int octave, int voice) {
        juce::String group;
        for (int i = 0; i < 7; ++i)
            group << "<note><pitch><step>" << step << "</step><octave>" << octave << "</octave></pitch><duration>69</duration>" << Voice (voice)
                  << "<type>16th</type><time-modification><actual-notes>7</actual-notes><normal-notes>4</normal-notes></time-modification></note>"
                  << (i == 6 ? Backup (3) : i % 2 == 1 ? Backup (2) : juce::String());
        return group;
    };
    // three quarters in 25 32nds of 58 divisions (57 3/5)
    juce::String run25;
    for (int i = 0; i < 25; ++i)
        run25 << "<note><pitch><step>D</step><octave>5</octave></pitch><duration>58</duration>" << Voice (1)
              << "<type>32nd</type><time-modification><actual-notes>25</actual-notes><normal-notes>24</normal-notes></time-modification></note>";
    struct TCase
    {
        const char* name;
        juce::String first; // divisions 480
        std::vector<std::pair<int, int>> starts; // (key, where its first note plays)
    } const cases[] = {
        { "backup by the excess after each group, then a voice from the start",
          run25 + Backup (10) + septuplet ("E", 4, 1) + Backup (3) + Backup (1920) + septuplet ("G", 3, 2) + Backup (3) + septuplet ("A", 3, 2)
              + Backup (3) + Note ("F", 3, 960, "half", Voice (2)),
          { { 74, 0 }, { 64, 1440 }, { 55, 0 }, { 57, 480 }, { 53, 960 } } },
        // backups of a clock or two after every second note keep the rounding in step: no note
        // is shortened by them
        { "a septuplet backed up by its rounding every second note",
          septupletBackedUp ("D", 4, 1) + Note ("E", 4, 480, "quarter", Voice (1)) + Note ("F", 4, 960, "half", Voice (1)),
          { { 62, 0 }, { 64, 480 }, { 65, 960 } } },
        { "a voice backed up by the rounded total, then forward",
          septuplet ("D", 4, 1) + septuplet ("D", 4, 1) + septuplet ("D", 4, 1) + septuplet ("D", 4, 1) + Backup (4 * 483) + Forward (960)
              + Note ("E", 4, 960, "half", Voice (2)),
          { { 62, 0 }, { 64, 960 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenTwoMeasures (480, c.first);
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        const auto startOf = [&played] (int key) {
            for (const auto& [tick, k] : played)
                if (k == key)
                    return tick;
            return -1;
        };
        for (const auto& [key, start] : c.starts)
            EXPECT_EQ (startOf (key), start) << "key " << key;
        EXPECT_EQ (startOf (60), 1920);
        EXPECT_EQ (s->GetBar (0)->GetBarClocks(), 1920);
    }
}

// An 8va line shifts the heads written on its own staff: a voice that crosses staves sounds
// every note at the pitch the file gives, the heads it carries onto the line's staff as well as
// those it carries off it.
TEST_F (MusicXMLPositionsPlayed, OctaveLineShiftsTheHeadsOnItsOwnStaffOfAVoiceCrossingStaves)
{
    const auto n = [] (const char* step, int octave, int staff) {
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>1</duration>"
               + Voice (1) + "<type>16th</type><staff>" + juce::String (staff) + "</staff></note>";
    };
    const auto line = [] (const char* type) {
        return juce::String ("<direction><direction-type><octave-shift type=\"") + type + "\" size=\"8\"/></direction-type><staff>1</staff></direction>";
    };
    const juce::String shifted = n ("G", 4, 1) + n ("E", 5, 1) + n ("E", 5, 1) + n ("G", 5, 1);
    struct TCase
    {
        const char* name;
        juce::String notes; // eight 16ths of a 2/4 measure, divisions 4
        std::vector<std::pair<int, int>> played;
    } const cases[] = {
        { "a voice of the lower staff crossing into the line",
          n ("E", 3, 2) + n ("G", 3, 2) + n ("C", 3, 2) + n ("E", 3, 2) + line ("down") + shifted + line ("stop"),
          { { 0, 52 }, { 120, 55 }, { 240, 48 }, { 360, 52 }, { 480, 67 }, { 600, 76 }, { 720, 76 }, { 840, 79 }, { 960, 72 } } },
        { "a voice under the line crossing to the lower staff",
          line ("down") + n ("E", 5, 1) + n ("G", 5, 1) + n ("C", 4, 2) + n ("E", 5, 1) + shifted + line ("stop"),
          { { 0, 76 }, { 120, 79 }, { 240, 60 }, { 360, 76 }, { 480, 67 }, { 600, 76 }, { 720, 76 }, { 840, 79 }, { 960, 72 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String attributes = "<attributes><divisions>4</divisions><time><beats>2</beats><beat-type>4</beat-type></time><staves>2</staves>"
                                        "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
        int err = -1;
        auto s = Open (Write ("octaves.musicxml", OnePart ("<measure number=\"1\">" + attributes + c.notes + "</measure><measure number=\"2\">" + n ("C", 5, 1)
                                                           + "</measure>")),
                       &err);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (err, 0);
        EXPECT_EQ (Played (*s), c.played);
    }
}

// A breve a tuplet shortens lasts what the tuplet gives it: the measure keeps its meter and the
// notes after it, in the measure and the next, play on time.
TEST_F (MusicXMLPositionsPlayed, BreveInATupletLastsWhatTheTupletGivesIt)
{
    const auto breve = [] (int actual, int duration) {
        return "<note><pitch><step>G</step><octave>4</octave></pitch><duration>" + juce::String (duration) + "</duration>" + Voice (1)
               + "<type>breve</type><time-modification><actual-notes>" + juce::String (actual)
               + "</actual-notes><normal-notes>1</normal-notes></time-modification></note>";
    };
    const TFourFourCase cases[] = {
        { "two in the time of one, filling the measure", breve (2, 16), { { 0, 67 }, { 1920, 60 } } },
        { "four in the time of one, then a half", breve (4, 8) + Note ("A", 4, 8, "half", Voice (1)), { { 0, 67 }, { 960, 69 }, { 1920, 60 } } },
    };
    ExpectFourFourCasesPlay (cases);
}

// A cadenza written as a long run under one tuplet ratio, its notes rounded to whole divisions
// (the eighths backed up by the excess) and closed by unseen tuplet rests, one of them a breve
// under the run's bracket: the breve rest lasts what the ratio gives it, the voices keep their
// places, and the long measure lasts what its notes' values last, which the file's count (1911)
// gives to the clocks its rounding leaves out.
TEST_F (MusicXMLPositionsPlayed, CadenzaOfRoundedTupletNotesLastsTheFilesCount)
{
    const juce::String ratio = "<time-modification><actual-notes>78</actual-notes><normal-notes>24</normal-notes><normal-type>16th</normal-type></time-modification>";
    const auto note = [&ratio] (const char* step, int duration, const char* type, bool cue, const juce::String& notations = {}) {
        return juce::String ("<note>") + (cue ? "<cue/>" : "") + "<pitch><step>" + step + "</step><octave>5</octave></pitch><duration>"
               + juce::String (duration) + "</duration>" + Voice (2) + "<type>" + type + "</type>" + ratio + notations + "</note>";
    };
    const auto rest = [&ratio] (int duration, const char* type, const juce::String& notations = {}) {
        return "<note print-object=\"no\"><rest/><duration>" + juce::String (duration) + "</duration>" + Voice (2) + "<type>" + type + "</type>"
               + ratio + notations + "</note>";
    };
    // in 2/4: 8 32nds of 18 (18 6/13), 4 eighths of 74 (73 11/13) each but the last backed up
    // by 2, a breve rest of 1182 (1181 7/13) and a half rest of 295 (295 5/13): 1911 in the
    // file's count, 1920 in the values' own
    const auto cadenza = [&] (bool cue) {
        juce::String run = Note ("C", 6, 960, "half", Voice (1)) + Backup (960);
        for (int i = 0; i < 8; ++i)
            run << note ("D", 18, "32nd", cue, i == 0 ? "<notations><tuplet type=\"start\" bracket=\"no\"/></notations>" : "");
        for (int i = 0; i < 4; ++i)
            run << note ("E", 74, "eighth", cue) << (i < 3 ? Backup (2) : juce::String());
        return run + rest (1182, "breve") + rest (295, "half", "<notations><tuplet type=\"stop\"/></notations>") + Backup (1911)
               + Note ("G", 3, 960, "half", Voice (3));
    };
    const juce::String attributes = "<attributes><divisions>480</divisions><time><beats>2</beats><beat-type>4</beat-type></time>"
                                    "<clef><sign>G</sign><line>2</line></clef></attributes>";
    struct TCase
    {
        const char* name;
        bool cue;
        std::vector<std::pair<int, int>> played; // in measure 1, all but the 32nds
    } const cases[] = {
        { "cue-sized notes", true, { { 0, 55 }, { 0, 84 } } },
        { "full-sized notes", false, { { 0, 55 }, { 0, 84 }, { 147, 76 }, { 221, 76 }, { 295, 76 }, { 369, 76 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenTwoMeasures (480, cadenza (c.cue), attributes);
        ASSERT_NE (s, nullptr);
        std::vector<std::pair<int, int>> played;
        int next = -1; // where the next measure's C4 plays
        for (const auto& p : Played (*s))
            if (p.second == 60)
                next = p.first;
            else if (p.second != 74)
                played.push_back (p);
        EXPECT_EQ (played, c.played);
        // the values' time falls between clocks: the end lands on the clock it falls in
        EXPECT_NEAR (next, 1920, 1);
    }
}
