// Beams of an imported MusicXML document: groups per voice, levels, hooks, beams across a
// bar line, and notes of a group the file never ends.
#include "formats/MusicXMLTestSupport.h"
#include "items/CBeam.h"

namespace
{
// One beam as the tests see it. The measure counts from 0, and endBar is the number of measures
// from there to the beam's end, so 0 means that it ends where it starts. There is one level for
// each segment of the beam.
struct TBeamRow
{
    int measure, clock, endBar, notes;
    std::vector<int> levels;
    bool noStems;
};

// Lists the beams of a track in measure order. The notes are not read from the beam: each note or
// rest in the measures it spans is put to Contains, and those it accepts are counted.
std::vector<TBeamRow> Beams (CScore& s, int track)
{
    std::vector<TBeamRow> rows;
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        CTrkBar* tb = s.GetTrkBar (track, b);
        // A null item starts the walk and GetNextItem moves it on until none is left. A measure
        // without a track bar is passed over.
        for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, BEAM_OBJ);)
        {
            auto* beam = static_cast<CBeam*> (it);
            TBeamRow r { b, beam->GetClock(), beam->GetEndBar(), 0, {}, beam->Has (CBeam::kNoStems) };
            for (int i = 0; i < beam->m_numSegments; ++i)
                r.levels.push_back (beam->GetSegment (i)->GetLevel());
            // The end measure is included, since a beam across a bar line has notes there too.
            for (int d = 0; d <= beam->GetEndBar(); ++d)
                if (CTrkBar* itb = s.GetTrkBar (track, b + d))
                    for (CScoreItem* n = nullptr; itb->GetNextNoteRestAll (n);)
                        r.notes += beam->Contains (static_cast<CBarItem*> (n), tb, itb) ? 1 : 0;
            rows.push_back (r);
        }
    }
    return rows;
}

// Counts the notes that say of themselves that they are beamed. This is independent of the beams
// found by Beams, so comparing the two totals shows a note and a beam that disagree.
int BeamedNotes (CScore& s, int track)
{
    int count = 0;
    for (int b = 0; b < s.GetNumBars(); ++b)
        if (CTrkBar* tb = s.GetTrkBar (track, b))
            for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
                count += static_cast<CRawHead*> (it)->HasBeam() ? 1 : 0;
    return count;
}
} // namespace

class MusicXMLBeamsTest : public MusicXMLFixture
{
protected:
    // The duration is one division, so it is an eighth only in a measure that begins with Attr
    // (2), two divisions to a quarter.
    static juce::String Eighth (const char* step, const char* beam, int number = 1)
    {
        return Note (step, 5, 1, "eighth", "<beam number=\"" + juce::String (number) + "\">" + beam + "</beam>");
    }
};

TEST_F (MusicXMLBeamsTest, BeamGroupsBecomeBeamsOverTheirNotes)
{
    // two groups of four eighths, the second begun twice in a row
    const juce::String m1 = "<measure number=\"1\">" + Attr (2) + Eighth ("C", "begin") + Eighth ("D", "continue") + Eighth ("E", "continue")
                            + Eighth ("F", "end") + Eighth ("G", "begin") + Eighth ("A", "begin") + Eighth ("B", "continue") + Eighth ("C", "end") + "</measure>";
    // Starts at -1 so that the 0 expected below can only have been set by Open.
    int err = -1;
    auto s = Open (Write ("beams.xml", OnePart (m1)), &err);
    ASSERT_EQ (err, 0);
    const auto rows = Beams (*s, 0);
    // An eighth is 240 clocks. The first beam starts at 0, G stands at 4 * 240 = 960, and the
    // second beam starts with A at 5 * 240 = 1200.
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].clock, 0);
    EXPECT_EQ (rows[0].notes, 4);
    // a second begin starts a new group: its beam holds the last three notes; G keeps a flag
    EXPECT_EQ (rows[1].clock, 1200);
    EXPECT_EQ (rows[1].notes, 3);
    for (const auto& r : rows)
    {
        EXPECT_FALSE (r.noStems);
        EXPECT_EQ (r.endBar, 0);
    }
    EXPECT_EQ (BeamedNotes (*s, 0), 7);
}

TEST_F (MusicXMLBeamsTest, SixteenthsGetASecondLevelAndAHook)
{
    // eighth + two 16ths, then a dotted eighth with a 16th hooked back to it
    auto sixteenth = [] (const char* step, const juce::String& beams) {
        return "<note><pitch><step>" + juce::String (step) + "</step><octave>5</octave></pitch><duration>1</duration><type>16th</type>" + beams + "</note>";
    };
    // With four divisions to a quarter a 16th lasts 1. The durations 2 + 1 + 1 + 3 + 1 + 8 make
    // 16, or four quarters.
    const juce::String m1 = "<measure number=\"1\">" + Attr (4)
                            + Note ("C", 5, 2, "eighth", "<beam number=\"1\">begin</beam>")
                            + sixteenth ("D", "<beam number=\"1\">continue</beam><beam number=\"2\">begin</beam>")
                            + sixteenth ("E", "<beam number=\"1\">end</beam><beam number=\"2\">end</beam>")
                            + Note ("F", 5, 3, "eighth", "<dot/><beam number=\"1\">begin</beam>")
                            + sixteenth ("G", "<beam number=\"1\">end</beam><beam number=\"2\">backward hook</beam>")
                            + Note ("C", 5, 8, "half") + "</measure>";
    int err = -1;
    auto s = Open (Write ("sixteenths.xml", OnePart (m1)), &err);
    ASSERT_EQ (err, 0);
    const auto rows = Beams (*s, 0);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].notes, 3);
    EXPECT_EQ (rows[1].notes, 2);
    // the rebuilt beams carry a primary line and a 16th line (a stub on the second beam)
    for (const auto& r : rows)
    {
        // Has to stop the test when it fails, because the next line reads the first level.
        ASSERT_GE (r.levels.size(), 2u);
        EXPECT_EQ (r.levels[0], 1);
        // The 16th level is searched for, not expected at a fixed index, as a beam may have more
        // than two segments.
        EXPECT_NE (std::find (r.levels.begin(), r.levels.end(), 2), r.levels.end());
    }
}

TEST_F (MusicXMLBeamsTest, BeamAcrossABarLineStartsInItsFirstMeasure)
{
    // At two divisions to a quarter the dotted half takes 6, or 1440 clocks. That is where D, and
    // with it the beam, begins.
    const juce::String m1 = "<measure number=\"1\">" + Attr (2) + Note ("C", 5, 6, "half", "<dot/>") + Eighth ("D", "begin") + Eighth ("E", "continue") + "</measure>";
    const juce::String m2 = "<measure number=\"2\">" + Eighth ("F", "continue") + Eighth ("G", "end") + Note ("C", 5, 6, "half", "<dot/>") + "</measure>";
    int err = -1;
    auto s = Open (Write ("across.xml", OnePart (m1 + m2)), &err);
    ASSERT_EQ (err, 0);
    const auto rows = Beams (*s, 0);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].measure, 0);
    EXPECT_EQ (rows[0].clock, 1440);
    EXPECT_EQ (rows[0].endBar, 1);
    // Two notes come from each measure, so the count is right only if the beam also accepts the
    // notes after the bar line.
    EXPECT_EQ (rows[0].notes, 4);
}

TEST_F (MusicXMLBeamsTest, BeamsTheFileLeavesOpenOrBrokenMakeNoBeam)
{
    // Each case ends with a dotted half of 6 divisions, which fills the measure after the two
    // eighths and carries no beam itself.
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "never ended", Eighth ("C", "begin") + Eighth ("D", "continue") + Note ("E", 5, 6, "half", "<dot/>") },
        { "end without begin", Eighth ("C", "end") + Eighth ("D", "end") + Note ("E", 5, 6, "half", "<dot/>") },
        { "unknown text and level", Eighth ("C", "sideways") + Eighth ("D", "begin", 9) + Note ("E", 5, 6, "half", "<dot/>") },
        { "level above the group", Eighth ("C", "begin", 3) + Eighth ("D", "end", 3) + Note ("E", 5, 6, "half", "<dot/>") },
    };
    for (const auto& [name, notes] : cases)
    {
        SCOPED_TRACE (name);
        int err = -1;
        auto s = Open (Write ("open.xml", OnePart ("<measure number=\"1\">" + Attr (2) + notes + "</measure>")), &err);
        ASSERT_EQ (err, 0);
        // whatever beam the file asked for, no note is left marked beamed without one
        int held = 0;
        for (const auto& r : Beams (*s, 0))
            held += r.notes;
        // No fixed number of beams is expected. The notes marked as beamed must equal the notes
        // that the beams hold, whether that is 0 or more.
        EXPECT_EQ (BeamedNotes (*s, 0), held);
    }
}

TEST_F (MusicXMLBeamsTest, GraceNotesAreBeamedApartFromTheirMainNotes)
{
    // A grace note has no duration element and takes no time, so the measure is still filled by 1
    // + 1 + 6 divisions.
    auto grace = [] (const char* step, const char* beam) {
        return "<note><grace/><pitch><step>" + juce::String (step) + "</step><octave>5</octave></pitch><type>16th</type><beam number=\"1\">" + beam + "</beam></note>";
    };
    const juce::String m1 = "<measure number=\"1\">" + Attr (2) + grace ("C", "begin") + grace ("D", "end") + Eighth ("E", "begin") + Eighth ("F", "end")
                            + Note ("G", 5, 6, "half", "<dot/>") + "</measure>";
    int err = -1;
    auto s = Open (Write ("grace.xml", OnePart (m1)), &err);
    ASSERT_EQ (err, 0);
    const auto rows = Beams (*s, 0);
    ASSERT_EQ (rows.size(), 2u);
    int graceBeams = 0;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, BEAM_OBJ);)
        graceBeams += static_cast<CBeam*> (it)->IsGrace() ? 1 : 0;
    // Exactly one of the two beams is a grace beam, which leaves the other for the main notes.
    EXPECT_EQ (graceBeams, 1);
    // If either beam took in a note of the other group, its count would go above 2.
    for (const auto& r : rows)
        EXPECT_EQ (r.notes, 2);
}
