// MusicXML import: how long a measure lasts when a part writes more time than the meter holds.
#include "formats/MusicXMLTestSupport.h"
#include <algorithm>

namespace
{
// A score-partwise document of the given parts (ids P1, P2 ...), each a run of measures.
juce::String Parts (const std::vector<juce::String>& parts)
{
    juce::String list, body;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const juce::String id = "P" + juce::String ((int) i + 1);
        list << "<score-part id=\"" << id << "\"><part-name>" << id << "</part-name></score-part>";
        body << "<part id=\"" << id << "\">" << parts[i] << "</part>";
    }
    return "<?xml version=\"1.0\"?>\n<score-partwise><part-list>" + list + "</part-list>" + body + "</score-partwise>";
}

juce::String Measure (int number, const juce::String& content) { return "<measure number=\"" + juce::String (number) + "\">" + content + "</measure>"; }

// Divisions 2 (an eighth is 1) and the meter.
juce::String Meter (int beats, int beatType)
{
    return "<attributes><divisions>2</divisions><time><beats>" + juce::String (beats) + "</beats><beat-type>" + juce::String (beatType)
           + "</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
}

juce::String Pitch (const juce::String& step, int duration, const char* type, int voice = 1)
{
    return "<note><pitch><step>" + step + "</step><octave>4</octave></pitch><duration>" + juce::String (duration)
           + "</duration><voice>" + juce::String (voice) + "</voice><type>" + type + "</type></note>";
}

// A rest of a type, or without one (a rest the file means to fill its measure) when type is null.
juce::String Rest (int duration, const char* type, int voice = 1)
{
    return "<note><rest/><duration>" + juce::String (duration) + "</duration><voice>" + juce::String (voice) + "</voice>"
           + (type != nullptr ? juce::String ("<type>") + type + "</type>" : juce::String()) + "</note>";
}

juce::String Backup (int duration) { return "<backup><duration>" + juce::String (duration) + "</duration></backup>"; }
} // namespace

class MusicXMLMeasureLength : public MusicXMLFixture
{
protected:
    std::unique_ptr<CScore> Read (const std::vector<juce::String>& parts)
    {
        int err = -1;
        auto s = Open (Write ("length.xml", Parts (parts)), &err);
        EXPECT_EQ (err, 0);
        return s;
    }

    // Each measure's length, and the clocks from the score's start at which each track's notes
    // of measure `bar` play.
    static std::vector<int> Lengths (CScore& s)
    {
        std::vector<int> out;
        for (int b = 0; b < s.GetNumBars(); ++b)
            out.push_back (s.GetBar (b)->GetTotalClocks());
        return out;
    }
    static std::vector<int> PlayedAt (CScore& s, int bar)
    {
        std::vector<int> out;
        for (int t = 0; t < s.GetNumTracks(); ++t)
            for (const TNoteRow& n : Notes (s, t))
                if (n.measure == bar)
                    out.push_back (s.GetBar (bar)->m_scoreTime + n.clock);
        return out;
    }
};

// A voice that rests through the measure may write its measure rest twice, one after the other:
// the second adds nothing, and the parts that play go on at the barline (3/2, where the measure
// rest is an item of its stream: the part plays in another voice of the staff).
TEST_F (MusicXMLMeasureLength, SecondMeasureRestOfAVoiceAddsNothing)
{
    const juce::String next = Measure (2, Pitch ("C", 4, "half") + Pitch ("D", 4, "half") + Pitch ("E", 4, "half"));
    auto s = Read ({ Measure (1, Meter (3, 2) + Rest (12, nullptr) + Rest (12, nullptr) + Backup (24) + Pitch ("E", 12, "whole", 2)) + next,
                     Measure (1, Meter (3, 2) + Pitch ("C", 4, "half") + Pitch ("D", 4, "half") + Pitch ("E", 4, "half")) + next,
                     Measure (1, Meter (3, 2) + Rest (12, nullptr) + Rest (12, nullptr)) + next });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 2880, 2880 }));
    EXPECT_EQ (PlayedAt (*s, 1), (std::vector<int> { 2880, 3840, 4800, 2880, 3840, 4800, 2880, 3840, 4800 }));
    // the voice that rests keeps one rest, within the measure
    const auto rests = TrackItems<CRest> (*s, REST_OBJ, 0);
    ASSERT_EQ (rests.size(), 1u);
    EXPECT_EQ (rests[0]->GetClock(), 0);
    EXPECT_LE (rests[0]->GetEndClock(), 2880.0);
}

// A rest written after the last beat (2/4: an eighth rest, a quarter, an eighth, then a half
// rest) is not played: the measure lasts its meter, for the part that writes it and the others.
// A rest that crosses the barline leaves the time before it to rests of the same stream.
TEST_F (MusicXMLMeasureLength, StrayRestsAfterTheMeterAreCut)
{
    const juce::String eighths = Pitch ("C", 1, "eighth") + Pitch ("D", 1, "eighth") + Pitch ("E", 1, "eighth") + Pitch ("F", 1, "eighth");
    auto s = Read ({ Measure (1, Meter (2, 4) + eighths) + Measure (2, eighths) + Measure (3, eighths),
                     Measure (1, Meter (2, 4) + Rest (1, "eighth") + Pitch ("G", 2, "quarter") + Pitch ("A", 1, "eighth") + Rest (4, "half"))
                         + Measure (2, Pitch ("B", 2, "quarter") + Rest (4, "half")) + Measure (3, eighths) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 960, 960, 960 }));
    EXPECT_EQ (PlayedAt (*s, 1), (std::vector<int> { 960, 1200, 1440, 1680, 960 }));
    EXPECT_EQ (PlayedAt (*s, 2), (std::vector<int> { 1920, 2160, 2400, 2640, 1920, 2160, 2400, 2640 }));
    // the half rest of measure 2 that crosses the barline leaves a quarter rest in its place
    const auto rests = TrackItemsByBar<CRest> (*s, REST_OBJ, 1);
    std::vector<std::pair<int, int>> kept; // measure, clock
    for (const auto& [bar, r] : rests)
    {
        EXPECT_LE (r->GetEndClock(), 960.0) << bar;
        kept.emplace_back (bar, (int) r->GetClock());
    }
    EXPECT_EQ (kept, (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 480 } }));
}

// A cadenza's notes run past the meter: the measure lasts what the file counts, the rests that
// every part writes after the run included.
TEST_F (MusicXMLMeasureLength, NotesPastTheMeterKeepTheirLength)
{
    juce::String run;
    for (int i = 0; i < 12; ++i)
        run << Pitch (juce::String::charToString ("CDEFGAB"[i % 7]), 1, "eighth"); // six quarters in a 4/4 measure
    auto s = Read ({ Measure (1, Meter (4, 4) + run + Rest (1, "eighth")) + Measure (2, Pitch ("C", 8, "whole")),
                     Measure (1, Meter (4, 4) + Pitch ("E", 8, "whole") + Rest (4, "half") + Rest (1, "eighth")) + Measure (2, Pitch ("E", 8, "whole")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 3120, 1920 }));
    EXPECT_EQ (PlayedAt (*s, 1), (std::vector<int> { 3120, 3120 }));
}

// Where every part that plays rests on past the meter alike, the file means the measure to last
// that long (a pause written as rests): it keeps its length.
TEST_F (MusicXMLMeasureLength, RestsEveryPartWritesPastTheMeterKeepTheirLength)
{
    const juce::String quarters = Pitch ("C", 2, "quarter") + Pitch ("D", 2, "quarter") + Pitch ("E", 2, "quarter") + Pitch ("F", 2, "quarter");
    auto s = Read ({ Measure (1, Meter (4, 4) + quarters + Rest (1, "eighth")) + Measure (2, Pitch ("C", 8, "whole")),
                     Measure (1, Meter (4, 4) + Pitch ("E", 8, "whole") + Rest (1, "eighth")) + Measure (2, Pitch ("E", 8, "whole")),
                     Measure (1, Meter (4, 4) + Rest (8, nullptr)) + Measure (2, Pitch ("G", 8, "whole")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 2160, 1920 }));
    EXPECT_EQ (PlayedAt (*s, 1), (std::vector<int> { 2160, 2160, 2160 }));
}

// A file may back up past the measure's start and pay the time back with a rest of the next
// voice: that voice starts with the measure, and the measure lasts its meter.
TEST_F (MusicXMLMeasureLength, RestPayingBackABackupPastTheStartTakesNoTime)
{
    const juce::String measure = Meter (3, 4) + Pitch ("C", 2, "quarter") + Pitch ("E", 4, "half") + Backup (7)
                               + "<note print-object=\"no\"><rest/><duration>1</duration><voice>2</voice><type>eighth</type></note>"
                               + Pitch ("G", 6, "half", 2).replace ("</type>", "</type><dot/>");
    auto s = Read ({ Measure (1, measure) + Measure (2, Pitch ("C", 6, "half").replace ("</type>", "</type><dot/>")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 1440, 1440 }));
    std::vector<std::pair<int, int>> first; // voice, clock of the first measure's notes
    for (const TNoteRow& n : Notes (*s, 0))
        if (n.measure == 0)
            first.emplace_back (n.voice, n.clock);
    std::sort (first.begin(), first.end());
    EXPECT_EQ (first, (std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 480 }, { 1, 0 } }));
    EXPECT_EQ (PlayedAt (*s, 1), (std::vector<int> { 1440 }));
}

// A measure without a meter (senza misura) lasts what its rests last, longer than the meter
// before it.
TEST_F (MusicXMLMeasureLength, FreeMeasureOfRestsKeepsItsLength)
{
    const juce::String free = "<attributes><time print-object=\"no\"><senza-misura/></time></attributes>";
    const juce::String again = "<attributes><time><beats>4</beats><beat-type>4</beat-type></time></attributes>";
    auto s = Read ({ Measure (1, Meter (4, 4) + Pitch ("C", 8, "whole")) + Measure (2, free + Rest (8, "whole") + Rest (4, "half"))
                         + Measure (3, again + Pitch ("C", 8, "whole")),
                     Measure (1, Meter (4, 4) + Pitch ("E", 8, "whole")) + Measure (2, free + Rest (12, nullptr))
                         + Measure (3, again + Pitch ("E", 8, "whole")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 1920, 2880, 1920 }));
    EXPECT_EQ (PlayedAt (*s, 2), (std::vector<int> { 4800, 4800 }));
}

// A measure that holds nothing but the meter the next measure sets again, in every part, is a
// file's way of showing that meter at the end of a line: it takes no time and is no measure of
// the score. Where a part plays in it, or the next measure sets no meter, it stays a measure.
TEST_F (MusicXMLMeasureLength, MeasureHoldingOnlyTheNextMetersShowsNoTime)
{
    const juce::String threeFour = "<attributes><time><beats>3</beats><beat-type>4</beat-type></time></attributes>";
    const juce::String threeQuarters = Pitch ("A", 2, "quarter") + Pitch ("B", 2, "quarter") + Pitch ("C", 2, "quarter");
    const juce::String first = Measure (1, Meter (4, 4) + Pitch ("C", 8, "whole"));
    struct Case
    {
        const char* what;
        juce::String secondPart2, thirdMeter;
        std::vector<int> lengths;
    };
    const std::vector<Case> cases {
        { "every part only restates the meter", threeFour, threeFour, { 1920, 1440 } },
        { "a part plays in it", threeFour + Pitch ("E", 6, "half").replace ("</type>", "</type><dot/>"), threeFour, { 1920, 1440, 1440 } },
        { "the next measure sets no meter", threeFour, {}, { 1920, 1440, 1440 } },
    };
    for (const Case& c : cases)
    {
        auto s = Read ({ first + Measure (2, threeFour) + Measure (3, c.thirdMeter + threeQuarters),
                         first + Measure (2, c.secondPart2) + Measure (3, c.thirdMeter + threeQuarters) });
        ASSERT_NE (s, nullptr) << c.what;
        EXPECT_EQ (Lengths (*s), c.lengths) << c.what;
        const int last = s->GetNumBars() - 1;
        EXPECT_EQ (PlayedAt (*s, last), (std::vector<int> { c.lengths[0] + (last - 1) * 1440, c.lengths[0] + (last - 1) * 1440 + 480,
                                                            c.lengths[0] + (last - 1) * 1440 + 960, c.lengths[0] + (last - 1) * 1440,
                                                            c.lengths[0] + (last - 1) * 1440 + 480, c.lengths[0] + (last - 1) * 1440 + 960 }))
            << c.what;
    }
}

// A rest as long as the bar is no measure rest where more of its voice follows it (6/8, a whole
// rest and a half rest in a measure the other voice runs six quarters): each lasts its value,
// after the rest before it, and the measure lasts them both.
TEST_F (MusicXMLMeasureLength, RestsOfAVoicePastTheMeterFollowOneAnother)
{
    juce::String run;
    for (int i = 0; i < 12; ++i)
        run << Pitch (juce::String::charToString ("CDEFGAB"[i % 7]), 1, "eighth", 2);
    auto s = Read ({ Measure (1, Meter (6, 8) + Pitch ("C", 6, "half").replace ("</type>", "</type><dot/>"))
                     + Measure (2, Rest (8, "whole") + Rest (4, "half") + Backup (12) + run)
                     + Measure (3, Pitch ("D", 6, "half").replace ("</type>", "</type><dot/>")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 1440, 2880, 1440 }));
    std::vector<std::pair<int, int>> rests; // clock, end
    for (const auto& [bar, r] : TrackItemsByBar<CRest> (*s, REST_OBJ, 0))
        if (bar == 1 && r->GetVoice() == 0)
            rests.emplace_back ((int) r->GetClock(), (int) r->GetEndClock());
    EXPECT_EQ (rests, (std::vector<std::pair<int, int>> { { 0, 1920 }, { 1920, 2880 } }));
    EXPECT_EQ (PlayedAt (*s, 2), (std::vector<int> { 4320 }));
}

// A voice whose tuplet note ends part of a clock short of the file's count (an 11:4 16th of 43.64,
// counted 44), backed up by that count to the start: the next voice starts at the start, owing
// nothing, and a tie from its voice after a backup finds its note.
TEST_F (MusicXMLMeasureLength, BackupToTheStartPastACutTupletPlaceOwesNothing)
{
    const juce::String attributes = "<attributes><divisions>480</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                                    "<clef><sign>G</sign><line>2</line></clef></attributes>";
    const juce::String sixteenth = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>44</duration><voice>1</voice>"
                                   "<type>16th</type><time-modification><actual-notes>11</actual-notes><normal-notes>4</normal-notes>"
                                   "</time-modification></note>";
    const auto tied = [] (const juce::String& note, const char* type) { return note.replace ("</duration>", juce::String ("</duration><tie type=\"") + type + "\"/>"); };
    auto s = Read ({ Measure (1, attributes + sixteenth + Backup (44) + Pitch ("E", 1920, "whole", 2) + Backup (960) + tied (Pitch ("G", 960, "half", 3), "start"))
                     + Measure (2, tied (Pitch ("G", 1920, "whole", 3), "stop")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 1920, 1920 }));
    const auto ties = TrackItemsByBar<CTie> (*s, TIE_OBJ);
    ASSERT_EQ (ties.size(), 1u);
    EXPECT_EQ (ties[0].second->GetClock(), 960);
}

// A rest longer than the bar that notes of its voice follow (2/4: a half in the time of three
// quarters, in a measure of five quarters) keeps its value and its ratio: the note after it plays
// where the rest ends.
TEST_F (MusicXMLMeasureLength, TupletRestLongerThanTheBarKeepsItsTime)
{
    const juce::String rest = "<note><rest/><duration>6</duration><voice>1</voice><type>half</type><time-modification>"
                              "<actual-notes>2</actual-notes><normal-notes>3</normal-notes></time-modification><notations>"
                              "<tuplet type=\"start\" bracket=\"no\"/><tuplet type=\"stop\"/></notations></note>";
    auto s = Read ({ Measure (1, Meter (2, 4) + Pitch ("C", 2, "quarter") + rest + Pitch ("D", 2, "quarter"))
                     + Measure (2, Pitch ("E", 4, "half")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 2400, 960 }));
    EXPECT_EQ (PlayedAt (*s, 0), (std::vector<int> { 0, 1920 }));
    EXPECT_EQ (PlayedAt (*s, 1), (std::vector<int> { 2400 }));
    const auto rests = TrackItems<CRest> (*s, REST_OBJ, 0);
    ASSERT_EQ (rests.size(), 1u);
    EXPECT_EQ (rests[0]->GetClock(), 480);
    EXPECT_EQ (rests[0]->GetEndClock(), 1920.0);
}

// A voice whose durations round its tuplet's values (13:4, a 32nd counted 18 for 18.46) and whose
// file takes back two divisions after each of its last eighths (74, back 2): the eighths follow
// one another in their voice, the measure lasts what the values add up to (2/4), and the next
// voice, backed up by the file's count, starts with the measure.
TEST_F (MusicXMLMeasureLength, BackupOfRoundingKeepsTheVoiceTogether)
{
    const auto timed = [] (const juce::String& step, int duration, const char* type) {
        return "<note><pitch><step>" + step + "</step><octave>5</octave></pitch><duration>" + juce::String (duration)
               + "</duration><voice>1</voice><type>" + type
               + "</type><time-modification><actual-notes>13</actual-notes><normal-notes>4</normal-notes></time-modification></note>";
    };
    juce::String voice;
    for (int i = 0; i < 40; ++i)
        voice << timed (juce::String::charToString ("CDEFGAB"[i % 7]), 18, "32nd");
    voice << timed ("C", 74, "eighth") << Backup (2) << timed ("D", 74, "eighth") << Backup (2) << timed ("E", 74, "eighth");
    const juce::String attributes = "<attributes><divisions>480</divisions><time><beats>2</beats><beat-type>4</beat-type></time>"
                                    "<clef><sign>G</sign><line>2</line></clef></attributes>";
    auto s = Read ({ Measure (1, attributes + voice + Backup (938) + Pitch ("G", 960, "half", 2))
                     + Measure (2, Pitch ("C", 480, "quarter") + Pitch ("D", 480, "quarter")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 960, 960 }));
    std::vector<std::pair<int, int>> eighths, second; // voice, clock
    for (const TNoteRow& n : Notes (*s, 0))
        if (n.measure == 0 && n.clocks > 70)
            (n.clocks > 900 ? second : eighths).emplace_back (n.voice, n.clock);
    EXPECT_EQ (eighths, (std::vector<std::pair<int, int>> { { 0, 738 }, { 0, 812 }, { 0, 886 } }));
    EXPECT_EQ (second, (std::vector<std::pair<int, int>> { { 1, 0 } }));
    EXPECT_EQ (PlayedAt (*s, 1), (std::vector<int> { 960, 1440 }));
}

// The same voice's forward after such a backup counts from the file's place, which the notes'
// values pass by part of a clock (11:4 16ths of 43.64, counted 44, a division backed up between
// the second and the third): the notes after it stand where the file puts them, and a tie from
// the last of them to the next measure finds its note.
TEST_F (MusicXMLMeasureLength, ForwardAfterABackupOfRoundingCountsFromTheFile)
{
    const juce::String sixteenth = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>44</duration><voice>1</voice>"
                                   "<type>16th</type><time-modification><actual-notes>11</actual-notes><normal-notes>4</normal-notes>"
                                   "</time-modification></note>";
    const juce::String attributes = "<attributes><divisions>480</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                                    "<clef><sign>G</sign><line>2</line></clef></attributes>";
    const juce::String forward = "<forward><duration>349</duration></forward>";
    auto s = Read ({ Measure (1, attributes + sixteenth + sixteenth + Backup (1) + sixteenth + forward + Pitch ("D", 480, "quarter")
                                     + Pitch ("E", 960, "half").replace ("</duration>", "</duration><tie type=\"start\"/>"))
                     + Measure (2, Pitch ("E", 1920, "whole").replace ("</duration>", "</duration><tie type=\"stop\"/>")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (PlayedAt (*s, 0), (std::vector<int> { 0, 43, 87, 480, 960 }));
    EXPECT_EQ (Lengths (*s), (std::vector<int> { 1920, 1920 }));
    const auto ties = TrackItemsByBar<CTie> (*s, TIE_OBJ);
    ASSERT_EQ (ties.size(), 1u);
    EXPECT_EQ (ties[0].first, 0);
    EXPECT_EQ (ties[0].second->GetClock(), 960);
}
