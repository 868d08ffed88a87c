// Ornaments, tremolos, arpeggios, drum ties and glissandi of small MusicXML files, as the MIDI
// export plays them, and as the MusicXML export writes them back.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <map>
#include <vector>
#include "formats/MusicXMLLooksSupport.h"
#include "formats/WriteMusicXMLFile.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "PlayedNotes.h"
#include "score/PlayNotes.h"

namespace
{
using TPlayed = std::array<int, 3>; // start tick, key, length

class MusicXMLOrnamentsPlayed : public MusicXMLLooksTest
{
protected:
    std::unique_ptr<CScore> Read (const juce::String& xml) { return OpenFile (Write ("in.musicxml", xml)); }

    // Every note the MIDI export plays, by start and key.
    std::vector<TPlayed> Played (CScore& s)
    {
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        std::vector<TPlayed> notes;
        for (const auto& n : smf_test::Read (out).Sorted())
            notes.push_back ({ (int) n.on, n.key, (int) (n.off - n.on) });
        return notes;
    }
    static std::vector<int> Keys (const std::vector<TPlayed>& notes)
    {
        std::vector<int> keys;
        for (const auto& n : notes)
            keys.push_back (n[1]);
        return keys;
    }

    // The score written as MusicXML, as text.
    juce::String Exported (CScore& s)
    {
        const juce::File f = m_dir.getChildFile ("export.musicxml");
        EXPECT_TRUE (WriteMusicXMLFile (&s, &gScreenArtist, f));
        return f.loadFileAsString();
    }

    // One measure of 4/4 in the key of `fifths`, treble clef, divisions 2.
    static juce::String Measure (const juce::String& notes, int fifths = 0)
    {
        return OnePart ("<measure number=\"1\"><attributes><divisions>2</divisions><key><fifths>" + juce::String (fifths)
                        + "</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
                          "</attributes>"
                        + notes + "</measure>");
    }
    static juce::String P (const char* step, int octave, int duration, const char* type, const juce::String& notations = {},
                           const juce::String& before = {}, int alter = 0)
    {
        return "<note>" + before + "<pitch><step>" + step + "</step>" + (alter != 0 ? "<alter>" + juce::String (alter) + "</alter>" : juce::String())
               + "<octave>" + juce::String (octave) + "</octave></pitch><duration>" + juce::String (duration) + "</duration><voice>1</voice><type>" + type
               + "</type>" + (notations.isEmpty() ? juce::String() : "<notations>" + notations + "</notations>") + "</note>";
    }
};
} // namespace

// The mordent with the line goes down to the note below, the plain (inverted) one up; a long
// mordent twice. A delayed turn holds the note first and turns at its end.
TEST_F (MusicXMLOrnamentsPlayed, MordentsGoToTheirSideAndADelayedTurnComesAfterTheNote)
{
    struct TCase
    {
        const char* ornament;
        std::vector<int> keys; // over a half note D5 (74), then a quarter E5
        int firstLength;       // of the figure's first note
    } const cases[] = {
        { "<mordent/>", { 74, 72, 74, 76 }, 107 },
        { "<inverted-mordent/>", { 74, 76, 74, 76 }, 107 },
        { "<mordent long=\"yes\"/>", { 74, 72, 74, 72, 74, 76 }, 107 },
        { "<turn/>", { 76, 74, 72, 74, 76 }, 239 },
        { "<inverted-turn/>", { 72, 74, 76, 74, 76 }, 239 },
        { "<delayed-turn/>", { 74, 76, 74, 72, 74, 76 }, 479 },
        { "<delayed-inverted-turn/>", { 74, 72, 74, 76, 74, 76 }, 479 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ornament);
        auto s = Read (Measure (P ("D", 5, 4, "half", juce::String ("<ornaments>") + c.ornament + "</ornaments>") + P ("E", 5, 2, "quarter")));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        ASSERT_EQ (played.size(), c.keys.size());
        EXPECT_EQ (Keys (played), c.keys);
        EXPECT_EQ (played[0][0], 0);
        EXPECT_EQ (played[0][2], c.firstLength);
        EXPECT_EQ (played.back()[0], 960);
        // written back, read again: the same figure
        const juce::String exported = Exported (*s);
        auto again = Read (exported);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Keys (Played (*again)), c.keys);
    }
}

// An accidental mark alters the note on its side of a turn; without a placement it stands where a
// musician reads it: below when it makes the note below a leading tone.
TEST_F (MusicXMLOrnamentsPlayed, ATurnsAccidentalAltersTheNoteOnItsSide)
{
    struct TCase
    {
        const char* name;
        int fifths;
        const char* step;
        int octave;
        juce::String marks;
        std::vector<int> keys; // upper, main, lower, main
        bool below;            // where the mark is drawn
    } const cases[] = {
        { "a sharp over G in E flat, no placement: F sharp", -3, "G", 4, "<accidental-mark>sharp</accidental-mark>", { 68, 67, 66, 67 }, true },
        { "a sharp above G in E flat: A sharp", -3, "G", 4, "<accidental-mark placement=\"above\">sharp</accidental-mark>", { 70, 67, 65, 67 }, false },
        { "a flat below D: C flat", 0, "D", 5, "<accidental-mark placement=\"below\">flat</accidental-mark>", { 76, 74, 71, 74 }, true },
        { "a flat above and a sharp below D", 0, "D", 5,
          "<accidental-mark placement=\"above\">flat</accidental-mark><accidental-mark placement=\"below\">sharp</accidental-mark>", { 75, 74, 73, 74 }, true },
        { "a flat over A, no placement: B flat", 0, "A", 4, "<accidental-mark>flat</accidental-mark>", { 70, 69, 67, 69 }, false },
        // a three-quarter tone keeps its semitone, as a note's alter does
        { "a sharp above and a three-quarter flat below C", 0, "C", 5,
          "<accidental-mark placement=\"above\">sharp</accidental-mark><accidental-mark placement=\"below\">three-quarters-flat</accidental-mark>",
          { 75, 72, 70, 72 }, true },
        { "a three-quarter sharp above C", 0, "C", 5, "<accidental-mark placement=\"above\">three-quarters-sharp</accidental-mark>", { 75, 72, 71, 72 }, false },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = Read (Measure (P (c.step, c.octave, 8, "whole", "<ornaments><turn/>" + c.marks + "</ornaments>"), c.fifths));
        ASSERT_NE (s, nullptr);
        // the drawing settles the marks' sides
        WritePicture (DrawFirstPage (*s).getClippedImage ({ 0, 0, 900, 300 }), "musicxml-turn-accidental-" + juce::String (++index) + ".png");
        EXPECT_EQ (Keys (Played (*s)), c.keys);
        const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
        ASSERT_EQ (notes.size(), 1u);
        bool anyBelow = false;
        for (int i = 0; i < notes[0]->GetNumMarks(); ++i)
            if (const TMark* m = notes[0]->GetMark (i); m->IsTrillAccidental())
                anyBelow = anyBelow || ! m->DrawsAbove();
        EXPECT_EQ (anyBelow, c.below);
        auto again = Read (Exported (*s));
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Keys (Played (*again)), c.keys);
    }
}

// A mark the file sets under the turn sign, by its height alone, alters the note below; an
// accidental over a trill sharpens or flattens the note it trills to.
TEST_F (MusicXMLOrnamentsPlayed, AMarkUnderTheSignAltersTheLowerNoteAndATrillsItsUpperNote)
{
    auto turn = Read (Measure (P ("A", 4, 8, "whole", "<ornaments><turn default-y=\"34\"/><accidental-mark default-y=\"14\">flat</accidental-mark></ornaments>")));
    ASSERT_NE (turn, nullptr);
    EXPECT_EQ (Keys (Played (*turn)), (std::vector<int> { 71, 69, 66, 69 }));

    auto trill = Read (Measure (P ("C", 5, 8, "whole", "<ornaments><trill-mark/><accidental-mark placement=\"above\">sharp</accidental-mark></ornaments>")));
    ASSERT_NE (trill, nullptr);
    const auto keys = Keys (Played (*trill));
    ASSERT_GT (keys.size(), 4u);
    for (int k : keys)
        EXPECT_TRUE (k == 72 || k == 75) << k;
    EXPECT_NE (std::find (keys.begin(), keys.end(), 75), keys.end());
}

// A double sharp or double flat over a trill takes its upper note there, and is written back.
TEST_F (MusicXMLOrnamentsPlayed, ADoubleAccidentalOverATrillAltersItsUpperNoteTwice)
{
    struct TCase
    {
        const char* accidental;
        int alter;   // of the main note, G4
        int upper;
    } const cases[] = { { "double-sharp", 1, 71 }, { "flat-flat", -1, 67 }, { "sharp-sharp", 0, 71 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.accidental);
        auto s = Read (Measure (P ("G", 4, 4, "half",
                                   juce::String ("<ornaments><trill-mark/><accidental-mark placement=\"above\">") + c.accidental
                                       + "</accidental-mark></ornaments>",
                                   {}, c.alter)
                                + "<forward><duration>4</duration></forward>"));
        ASSERT_NE (s, nullptr);
        const auto keys = Keys (Played (*s));
        ASSERT_GT (keys.size(), 4u);
        for (int k : keys)
            EXPECT_TRUE (k == 67 + c.alter || k == c.upper) << k;
        EXPECT_NE (std::find (keys.begin(), keys.end(), c.upper), keys.end());
        auto again = Read (Exported (*s));
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Keys (Played (*again)), keys);
    }
}

// An accidental mark under a turn (named so, or set lower than the sign) stands under the sign,
// which goes up over it; one above the sign stands over it.
TEST_F (MusicXMLOrnamentsPlayed, AnAccidentalMarkUnderATurnIsDrawnUnderTheSign)
{
    struct TCase
    {
        const char* ornaments;
        bool under;
        std::vector<int> keys;
    } const cases[] = {
        { "<turn/><accidental-mark placement=\"below\">sharp</accidental-mark>", true, { 71, 69, 68, 69 } },
        { "<turn default-y=\"34\"/><accidental-mark default-y=\"14\">flat</accidental-mark>", true, { 71, 69, 66, 69 } },
        { "<turn/><accidental-mark placement=\"above\">sharp</accidental-mark>", false, { 72, 69, 67, 69 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ornaments);
        auto s = Read (Measure (P ("A", 4, 8, "whole", juce::String ("<ornaments>") + c.ornaments + "</ornaments>")));
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (Keys (Played (*s)), c.keys);
        DrawFirstPage (*s);
        const auto turns = Glyphs (0xE567);
        std::vector<TDrawnText> accidentals;
        for (juce::juce_wchar g : { 0xE260, 0xE261, 0xE262 })
            for (const auto& t : Glyphs (g))
                accidentals.push_back (t);
        ASSERT_EQ (turns.size(), 1u);
        ASSERT_EQ (accidentals.size(), 1u);
        const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
        if (c.under)
            EXPECT_GE (accidentals[0].y - turns[0].y, 0.9f * space);
        else
            EXPECT_GE (turns[0].y - accidentals[0].y, 0.9f * space);
        // both over the note, in one column
        EXPECT_LT (std::abs (accidentals[0].x - turns[0].x), 2.0f * space);
    }
}

// Broken ornament marks: a double accidental without a trill, one that would take the trill
// below its note, arpeggios on a rest and on a grace chord only. Each file is read and plays
// its notes as they are.
TEST_F (MusicXMLOrnamentsPlayed, BrokenDoubleAccidentalsAndArpeggiosAreRead)
{
    const juce::String rest = "<forward><duration>4</duration></forward>";
    struct TCase
    {
        const char* name;
        juce::String notes;
        std::vector<int> keys; // the keys heard, each once
    } const cases[] = {
        { "double sharp, no trill", P ("G", 4, 4, "half", "<ornaments><accidental-mark>double-sharp</accidental-mark></ornaments>") + rest, { 67 } },
        { "double flat under the note", P ("G", 4, 4, "half", "<ornaments><trill-mark/><accidental-mark>flat-flat</accidental-mark></ornaments>", {}, 1) + rest, { 68, 69 } },
        { "arpeggio on a rest", "<note><rest/><duration>4</duration><voice>1</voice><type>half</type><notations><arpeggiate/></notations></note>" + rest, {} },
        { "arpeggio on a grace note", P ("C", 4, 0, "eighth", "<arpeggiate/>", "<grace/>").replace ("<duration>0</duration>", "")
                                           + P ("E", 4, 0, "eighth", "", "<grace/><chord/>").replace ("<duration>0</duration>", "") + P ("D", 4, 4, "half") + rest,
          { 60, 62, 64 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = Read (Measure (c.notes));
        ASSERT_NE (s, nullptr);
        std::vector<int> keys = Keys (Played (*s));
        std::sort (keys.begin(), keys.end());
        keys.erase (std::unique (keys.begin(), keys.end()), keys.end());
        EXPECT_EQ (keys, c.keys);
    }
}

// A tremolo written on any note of a chord repeats the whole chord, as many strokes as the
// value holds: with the stem up or down (the heads in either order), whichever note the file
// writes it on.
TEST_F (MusicXMLOrnamentsPlayed, ATremoloOnALaterNoteOfAChordPlays)
{
    for (int octave : { 4, 5 })
    for (int marked = 0; marked < 3; ++marked)
    {
        SCOPED_TRACE (juce::String (octave) + " " + juce::String (marked));
        const char* steps[] = { "C", "E", "G" };
        juce::String chord;
        for (int i = 0; i < 3; ++i)
            chord << P (steps[i], octave, 2, "quarter", i == marked ? "<ornaments><tremolo type=\"single\">2</tremolo></ornaments>" : "",
                        i > 0 ? "<chord/>" : "");
        auto s = Read (Measure (chord + "<forward><duration>6</duration></forward>"));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        // four sixteenths of each key
        ASSERT_EQ (played.size(), 12u);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (played[(size_t) (3 * k + i)][0], 119 * k);
        auto again = Read (Exported (*s));
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Played (*again), played);
    }
}

// Strokes of a tremolo repeat a clock short of their value, as many as the quarter holds.
TEST_F (MusicXMLOrnamentsPlayed, TremoloStrokesRepeatAClockShortOfTheirValue)
{
    struct TCase
    {
        int strokes;
        int count, spacing;
    } const cases[] = { { 1, 2, 239 }, { 2, 4, 119 }, { 3, 8, 59 }, { 4, 16, 29 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.strokes);
        auto s = Read (Measure (P ("C", 5, 2, "quarter", "<ornaments><tremolo type=\"single\">" + juce::String (c.strokes) + "</tremolo></ornaments>")
                                + "<forward><duration>6</duration></forward>"));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        ASSERT_EQ ((int) played.size(), c.count);
        for (int k = 0; k < c.count; ++k)
        {
            EXPECT_EQ (played[(size_t) k][0], k * c.spacing);
            EXPECT_EQ (played[(size_t) k][2], c.spacing - 8);
        }
    }
}

// The strokes on the stem of an eighth add to its beam, as a player reads them: one stroke makes
// sixteenths, two thirty-seconds, on a single note and on a chord marked on a later note.
TEST_F (MusicXMLOrnamentsPlayed, TremoloStrokesOnAnEighthAddToItsBeam)
{
    struct TCase
    {
        int strokes;
        bool chord; // C5 and E5, the strokes written on E5
        int count, spacing; // per key
    } const cases[] = { { 1, false, 2, 119 }, { 2, false, 4, 59 }, { 3, false, 8, 29 }, { 2, true, 4, 59 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.strokes) + (c.chord ? " chord" : ""));
        const juce::String tremolo = "<ornaments><tremolo type=\"single\">" + juce::String (c.strokes) + "</tremolo></ornaments>";
        const juce::String notes = c.chord ? P ("C", 5, 1, "eighth") + P ("E", 5, 1, "eighth", tremolo, "<chord/>") : P ("C", 5, 1, "eighth", tremolo);
        auto s = Read (Measure (notes + "<forward><duration>7</duration></forward>"));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        const int keys = c.chord ? 2 : 1;
        ASSERT_EQ ((int) played.size(), c.count * keys);
        for (int k = 0; k < c.count * keys; ++k)
        {
            EXPECT_EQ (played[(size_t) k][0], k / keys * c.spacing);
            EXPECT_EQ (played[(size_t) k][2], c.spacing - 8);
        }
        auto again = Read (Exported (*s));
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Played (*again), played);
    }
}

// A tremolo between two notes of a triplet repeats in triplets, over the whole pair: three
// strokes between quarters written 3:1 (the tremolo's 2:1 and a triplet) make 32nd triplets,
// eight to a pair, the last one the second note's.
TEST_F (MusicXMLOrnamentsPlayed, ATremoloBetweenTripletNotesRepeatsInTripletsToItsEnd)
{
    const auto note = [] (const char* step, const char* type) {
        return juce::String ("<note><pitch><step>") + step + "</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>quarter</type>"
               "<time-modification><actual-notes>3</actual-notes><normal-notes>1</normal-notes></time-modification>"
               "<notations><ornaments><tremolo type=\"" + type + "\">3</tremolo></ornaments></notations></note>";
    };
    juce::String pairs;
    for (int p = 0; p < 3; ++p)
        pairs << note ("C", "start") << note ("E", "stop");
    auto s = Read (OnePart ("<measure number=\"1\"><attributes><divisions>12</divisions><time><beats>3</beats><beat-type>4</beat-type></time>"
                            "<clef><sign>G</sign><line>2</line></clef></attributes>" + pairs + "<forward><duration>12</duration></forward></measure>"));
    ASSERT_NE (s, nullptr);
    std::vector<std::array<int, 2>> expected, played;
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 8; ++k)
            expected.push_back ({ 320 * p + 40 * k, k % 2 == 0 ? 72 : 76 });
    for (const auto& n : Played (*s))
        played.push_back ({ n[0], n[1] });
    EXPECT_EQ (played, expected);
}

// An arpeggio pointing down rolls from the top.
TEST_F (MusicXMLOrnamentsPlayed, ArpeggiosRollTheWayTheirArrowsPoint)
{
    struct TCase
    {
        const char* name;
        const char* arpeggio[3]; // per note C4, E4, G4: the element, or null
        bool stemDown;
        int firstKey; // the key struck first
    } const cases[] = {
        { "plain", { "<arpeggiate/>", "<arpeggiate/>", "<arpeggiate/>" }, false, 60 },
        { "up", { "<arpeggiate direction=\"up\"/>", "<arpeggiate direction=\"up\"/>", "<arpeggiate direction=\"up\"/>" }, false, 60 },
        { "down", { "<arpeggiate direction=\"down\"/>", "<arpeggiate direction=\"down\"/>", "<arpeggiate direction=\"down\"/>" }, false, 67 },
        { "down, stem down", { "<arpeggiate direction=\"down\"/>", "<arpeggiate direction=\"down\"/>", "<arpeggiate direction=\"down\"/>" }, true, 67 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const char* steps[] = { "C", "E", "G" };
        juce::String chord;
        for (int i = 0; i < 3; ++i)
            chord << P (steps[i], 4, 4, "half", c.arpeggio[i] != nullptr ? juce::String (c.arpeggio[i]) : juce::String(), i > 0 ? "<chord/>" : "")
                         .replace ("</type>", c.stemDown ? "</type><stem>down</stem>" : "</type><stem>up</stem>");
        auto s = Read (Measure (chord + "<forward><duration>4</duration></forward>"));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        ASSERT_EQ (played.size(), 3u);
        std::vector<int> starts;
        for (const auto& n : played)
            starts.push_back (n[0]);
        // three different starts, the first key the arrow's
        EXPECT_NE (starts[0], starts[1]);
        EXPECT_NE (starts[1], starts[2]);
        EXPECT_EQ (played[0][1], c.firstKey);
        // the order rolls through the chord one way
        const std::vector<int> keys = Keys (played);
        EXPECT_TRUE (std::is_sorted (keys.begin(), keys.end()) || std::is_sorted (keys.rbegin(), keys.rend()));
        auto again = Read (Exported (*s));
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Played (*again), played);
    }
}

// A roll ends on its beat and steps evenly up to it, whichever way the stem points; an arrow
// down only turns the order.
TEST_F (MusicXMLOrnamentsPlayed, ARollEndsOnItsBeatWhateverItsStem)
{
    struct TCase
    {
        const char* direction; // the arpeggiate's attribute, or empty
        bool stemDown;
        int starts[3]; // of C4, E4, G4 under a chord on the second beat
    } const cases[] = {
        { "", false, { 420, 450, 480 } },     { "", true, { 420, 450, 480 } },
        { "up", true, { 420, 450, 480 } },    { "down", false, { 480, 450, 420 } },
        { "down", true, { 480, 450, 420 } },
    };
    const int keys[3] = { 60, 64, 67 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.direction) + (c.stemDown ? " stem down" : " stem up"));
        const juce::String arpeggio = *c.direction != 0 ? "<arpeggiate direction=\"" + juce::String (c.direction) + "\"/>" : juce::String ("<arpeggiate/>");
        const char* steps[] = { "C", "E", "G" };
        juce::String chord;
        for (int i = 0; i < 3; ++i)
            chord << P (steps[i], 4, 2, "quarter", arpeggio, i > 0 ? "<chord/>" : "")
                         .replace ("</type>", c.stemDown ? "</type><stem>down</stem>" : "</type><stem>up</stem>");
        auto s = Read (Measure ("<forward><duration>2</duration></forward>" + chord + "<forward><duration>4</duration></forward>"));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        ASSERT_EQ (played.size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            const auto n = std::find_if (played.begin(), played.end(), [&] (const TPlayed& p) { return p[1] == keys[i]; });
            ASSERT_NE (n, played.end()) << keys[i];
            EXPECT_EQ ((*n)[0], c.starts[i]) << keys[i];
        }
    }
}

// An arpeggio written on some notes of a chord rolls the notes its line reaches, from the highest
// marked one to the lowest; the others strike on the beat. The export writes it on the notes it
// rolls.
TEST_F (MusicXMLOrnamentsPlayed, APartialArpeggioRollsOnlyItsNotes)
{
    const int keys[3] = { 60, 64, 67 }; // C4, E4, G4
    struct TCase
    {
        bool marked[3];
        bool rolls[3];
    } const cases[] = {
        { { false, true, true }, { false, true, true } },
        { { true, true, false }, { true, true, false } },
        { { true, false, true }, { true, true, true } }, // the line passes E
        { { true, true, true }, { true, true, true } },
    };
    for (const auto& c : cases)
    {
        const bool* marked = c.marked;
        SCOPED_TRACE (juce::String (marked[0] ? "C" : "") + (marked[1] ? "E" : "") + (marked[2] ? "G" : ""));
        const char* steps[] = { "C", "E", "G" };
        juce::String chord;
        for (int i = 0; i < 3; ++i)
            chord << P (steps[i], 4, 4, "half", marked[i] ? "<arpeggiate/>" : "", i > 0 ? "<chord/>" : "").replace ("</type>", "</type><stem>up</stem>");
        auto s = Read (Measure ("<forward><duration>2</duration></forward>" + chord + "<forward><duration>2</duration></forward>"));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        ASSERT_EQ (played.size(), 3u);
        const auto startOf = [&played] (int key) {
            for (const auto& n : played)
                if (n[1] == key)
                    return n[0];
            return -1;
        };
        // the notes rolled one after the other up to the beat, the others on it
        const int beat = 480;
        std::vector<int> rolled;
        for (int i = 0; i < 3; ++i)
            if (c.rolls[i])
                rolled.push_back (startOf (keys[i]));
            else
                EXPECT_EQ (startOf (keys[i]), beat) << keys[i];
        ASSERT_GE (rolled.size(), 2u);
        EXPECT_LT (rolled.front(), beat);
        EXPECT_EQ (rolled.back(), beat);
        EXPECT_TRUE (std::adjacent_find (rolled.begin(), rolled.end(), [] (int a, int b) { return a >= b; }) == rolled.end());
        const juce::String xml = Exported (*s);
        int written = 0;
        for (int at = xml.indexOf ("<arpeggiate"); at >= 0; at = xml.indexOf (at + 1, "<arpeggiate"))
            ++written;
        EXPECT_EQ (written, (int) rolled.size());
        auto again = Read (xml);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Played (*again), played);
    }
}

// A tie between two drum notes holds the drum: struck once, drawn, written back.
TEST_F (MusicXMLOrnamentsPlayed, ATieBetweenUnpitchedNotesHoldsTheDrum)
{
    const juce::String list = "<part-list><score-part id=\"P1\"><part-name>Drums</part-name><score-instrument id=\"S\"><instrument-name>Snare</instrument-name>"
                              "</score-instrument><midi-instrument id=\"S\"><midi-channel>10</midi-channel><midi-unpitched>39</midi-unpitched>"
                              "</midi-instrument></score-part></part-list>";
    const auto note = [] (int duration, const char* type, const char* tie, bool display) {
        juce::String n = "<note><unpitched>";
        if (display)
            n << "<display-step>C</display-step><display-octave>5</display-octave>";
        n << "</unpitched><duration>" << duration << "</duration>";
        for (const char* t : { "start", "stop" })
            if (juce::String (tie).contains (t))
                n << "<tie type=\"" << t << "\"/>";
        n << "<instrument id=\"S\"/><voice>1</voice><type>" << type << "</type><notations>";
        for (const char* t : { "start", "stop" })
            if (juce::String (tie).contains (t))
                n << "<tied type=\"" << t << "\"/>";
        return n + "</notations></note>";
    };
    for (const bool display : { true, false })
    {
        SCOPED_TRACE (display);
        const juce::String xml = "<?xml version=\"1.0\"?>\n<score-partwise>" + list
                                 + "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                   "</time><clef><sign>percussion</sign></clef></attributes>"
                                 + note (4, "half", "start", display) + note (2, "quarter", "stop", display) + note (2, "quarter", "", display)
                                 + "</measure></part></score-partwise>";
        auto s = Read (xml);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (CountItems (*s, 0, TIE_OBJ), 1);
        const auto played = Played (*s);
        ASSERT_EQ (played.size(), 2u);
        EXPECT_EQ (played[0][1], 38);
        EXPECT_EQ (played[0][0], 0);
        EXPECT_GT (played[0][2], 480);
        EXPECT_EQ (played[1][0], 1440);
        const juce::String exported = Exported (*s);
        EXPECT_TRUE (exported.contains ("<tied type=\"start\"")) << exported;
        EXPECT_TRUE (exported.contains ("<tied type=\"stop\""));
        auto again = Read (exported);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Played (*again), played);
    }
}

// A glissando to a note of another voice or of the other staff: its first note sounds, the run
// leads to the last, and the export writes both ends.
TEST_F (MusicXMLOrnamentsPlayed, AGlissandoIntoAnotherVoiceOrStaffPlaysItsRun)
{
    const auto note = [] (const char* step, int octave, int voice, int staff, const char* gliss) {
        juce::String n = juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>4</duration><voice>"
                         + juce::String (voice) + "</voice><type>half</type><staff>" + juce::String (staff) + "</staff>";
        if (gliss != nullptr)
            n << "<notations><glissando line-type=\"solid\" number=\"1\" type=\"" << gliss << "\"/></notations>";
        return n + "</note>";
    };
    const auto rest = [] (int voice, int staff) {
        return "<note><rest/><duration>4</duration><voice>" + juce::String (voice) + "</voice><type>half</type><staff>" + juce::String (staff) + "</staff></note>";
    };
    const juce::String backup = "<backup><duration>8</duration></backup>";
    struct TCase
    {
        const char* name;
        juce::String music;
        int from, to; // keys
    } const cases[] = {
        { "into voice 2 of the staff", note ("C", 4, 1, 1, "start") + rest (1, 1) + backup + rest (2, 1) + note ("G", 4, 2, 1, "stop") + backup + rest (5, 2) + rest (5, 2), 60, 67 },
        { "down into the voice of the staff below", note ("C", 5, 1, 1, "start") + rest (1, 1) + backup + rest (5, 2) + note ("E", 3, 5, 2, "stop"), 72, 52 },
        { "on to the staff below in its own voice", note ("C", 4, 1, 1, "start") + note ("G", 3, 1, 2, "stop") + backup + rest (5, 2) + rest (5, 2), 60, 55 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String xml = OnePart ("<measure number=\"1\"><attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                                          "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign>"
                                          "<line>4</line></clef></attributes>"
                                          + c.music + "</measure>");
        auto s = Read (xml);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (CountItems (*s, 0, GLISSANDO_OBJ), 1);
        const auto played = Played (*s);
        // the first note starts the run, every step of it heads for the last note, struck at
        // the half
        ASSERT_GE (played.size(), 3u);
        std::vector<TPlayed> run, rest;
        for (const auto& n : played)
            (n[0] < 960 ? run : rest).push_back (n);
        ASSERT_GE (run.size(), 2u);
        EXPECT_EQ (run[0][0], 0);
        EXPECT_EQ (run[0][1], c.from);
        for (size_t i = 1; i < run.size(); ++i)
        {
            EXPECT_GT (run[i][0], run[i - 1][0]);
            EXPECT_EQ (run[i][1] > run[i - 1][1], c.to > c.from);
            EXPECT_NE (run[i][1], c.to);
        }
        ASSERT_EQ (rest.size(), 1u);
        EXPECT_EQ (rest[0][0], 960);
        EXPECT_EQ (rest[0][1], c.to);
        const juce::String exported = Exported (*s);
        // both ends written: the stop on the last note, the start on the first
        EXPECT_EQ (exported.length() - exported.replace ("<glissando", "").length(), 2 * juce::String ("<glissando").length());
        EXPECT_TRUE (exported.fromFirstOccurrenceOf ("<glissando", false, false).upToFirstOccurrenceOf (">", false, false).contains ("\"start\"")) << exported;
        EXPECT_TRUE (exported.fromLastOccurrenceOf ("<glissando", false, false).upToFirstOccurrenceOf (">", false, false).contains ("\"stop\"")) << exported;
        auto again = Read (exported);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (CountItems (*again, 0, GLISSANDO_OBJ), 1);
        EXPECT_EQ (Played (*again), played);
    }
}

// One arpeggio number over the chords of two voices rolls them as one, in pitch order; chords of
// their own numbers roll each on its own.
TEST_F (MusicXMLOrnamentsPlayed, AnArpeggioOverTwoVoicesRollsAsOne)
{
    const auto chord = [] (const char* low, const char* high, int octave, int voice, const char* arpeggio) {
        juce::String c;
        for (const char* step : { low, high })
            c << "<note>" << (step == high ? "<chord/>" : "") << "<pitch><step>" << step << "</step><octave>" << octave
              << "</octave></pitch><duration>4</duration><voice>" << voice << "</voice><type>half</type><notations>" << arpeggio
              << "</notations></note>";
        return c;
    };
    const juce::String backup = "<backup><duration>8</duration></backup>", rest = "<forward><duration>4</duration></forward>";
    struct TCase
    {
        const char* name;
        const char* upper;
        const char* lower;
        bool one;
    } const cases[] = {
        { "one number", "<arpeggiate number=\"1\"/>", "<arpeggiate number=\"1\"/>", true },
        { "two numbers", "<arpeggiate number=\"1\"/>", "<arpeggiate number=\"2\"/>", false },
        { "no numbers", "<arpeggiate/>", "<arpeggiate/>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = Read (Measure (rest + chord ("C", "E", 5, 1, c.upper) + backup + rest + chord ("D", "F", 4, 2, c.lower)));
        ASSERT_NE (s, nullptr);
        const auto played = Played (*s);
        ASSERT_EQ (played.size(), 4u);
        std::vector<int> starts;
        for (const auto& n : played)
            starts.push_back (n[0]);
        if (c.one)
        {
            // D4, F4, C5, E5 one after the other
            EXPECT_EQ (Keys (played), (std::vector<int> { 62, 65, 72, 76 }));
            EXPECT_TRUE (starts[0] < starts[1] && starts[1] < starts[2] && starts[2] < starts[3]);
        }
        else
        {
            // each chord rolls on its own: the upper chord's lower note comes no later than the
            // lower chord's upper one
            int c5 = -1, f4 = -1;
            for (const auto& n : played)
            {
                if (n[1] == 72)
                    c5 = n[0];
                if (n[1] == 65)
                    f4 = n[0];
            }
            ASSERT_GE (c5, 0);
            ASSERT_GE (f4, 0);
            EXPECT_LE (c5, f4);
        }
        auto again = Read (Exported (*s));
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Played (*again), played);
    }
}

// A trill's wavy line plays every note under it as a trill, to the note its stop stands on (that
// note included), each to the step above it; an accidental mark under the line alters the upper
// note from there on. Written back, the line reads again the same. Broken lines are dropped.
TEST_F (MusicXMLOrnamentsPlayed, ATrillsWavyLineTrillsTheNotesUnderIt)
{
    const auto orn = [] (const juce::String& inside) { return "<ornaments>" + inside + "</ornaments>"; };
    const juce::String tr = "<trill-mark/>";
    const auto wavy = [] (const char* type, int number = 1) {
        return "<wavy-line number=\"" + juce::String (number) + "\" type=\"" + type + "\"/>";
    };
    const auto mark = [] (const char* accidental) { return "<accidental-mark placement=\"above\">" + juce::String (accidental) + "</accidental-mark>"; };
    // a trill's keys over `quarters` quarter notes: the upper note first, 32nds
    const auto trill = [] (int upper, int main, int quarters) {
        std::vector<int> keys;
        for (int i = 0; i < 4 * quarters; ++i)
            keys.insert (keys.end(), { upper, main });
        return keys;
    };
    const auto join = [] (std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());
        return all;
    };
    const auto two = [] (const juce::String& first, const juce::String& second) {
        return OnePart ("<measure number=\"1\"><attributes><divisions>2</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                        "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>"
                        + first + "</measure><measure number=\"2\">" + second + "</measure>");
    };
    struct TCase
    {
        const char* name;
        juce::String xml;
        std::vector<int> keys;
        int lines; // written back: the lines' starts (and as many stops)
    } const cases[] = {
        { "over three quarters, a natural under it", Measure (P ("B", 4, 2, "quarter", orn (tr + mark ("sharp") + wavy ("start")))
                                                              + P ("B", 4, 2, "quarter", orn (wavy ("continue") + mark ("natural")))
                                                              + P ("B", 4, 2, "quarter", orn (wavy ("stop"))) + P ("B", 4, 2, "quarter")),
          join ({ trill (73, 71, 1), trill (72, 71, 2), { 71 } }), 1 },
        { "stopped on its own note", Measure (P ("B", 4, 2, "quarter", orn (tr + wavy ("start") + wavy ("stop"))) + P ("B", 4, 2, "quarter") + P ("B", 4, 4, "half")),
          join ({ trill (72, 71, 1), { 71, 71 } }), 1 },
        { "over a higher note, in D", Measure (P ("E", 5, 2, "quarter", orn (tr + wavy ("start"))) + P ("F", 5, 2, "quarter", orn (wavy ("stop")), {}, 1)
                                                   + P ("G", 5, 4, "half"), 2),
          join ({ trill (78, 76, 1), trill (79, 78, 1), { 79 } }), 1 },
        { "over a tie: one trill", Measure (P ("D", 5, 4, "half", orn (tr + wavy ("start")) + "<tied type=\"start\"/>")
                                            + P ("D", 5, 4, "half", "<tied type=\"stop\"/>" + orn (wavy ("stop")))),
          trill (76, 74, 4), 1 },
        { "over the barline", two (P ("D", 5, 8, "whole", orn (tr + wavy ("start"))), P ("D", 5, 4, "half", orn (wavy ("stop"))) + P ("D", 5, 4, "half")),
          join ({ trill (76, 74, 6), { 74 } }), 1 },
        { "two lines of one number, one after the other", Measure (P ("B", 4, 2, "quarter", orn (tr + wavy ("start"))) + P ("B", 4, 2, "quarter", orn (wavy ("stop")))
                                                                   + P ("B", 4, 2, "quarter") + P ("B", 4, 2, "quarter", orn (tr + wavy ("start") + wavy ("stop")))),
          join ({ trill (72, 71, 2), { 71 }, trill (72, 71, 1) }), 2 },
        // broken: the trill plays its own note only, a lone line nothing
        { "a start never stopped", Measure (P ("B", 4, 2, "quarter", orn (tr + wavy ("start"))) + P ("B", 4, 2, "quarter") + P ("B", 4, 4, "half")),
          join ({ trill (72, 71, 1), { 71, 71 } }), 0 },
        { "a stop of another number", Measure (P ("B", 4, 2, "quarter", orn (tr + wavy ("start"))) + P ("B", 4, 2, "quarter", orn (wavy ("stop", 2))) + P ("B", 4, 4, "half")),
          join ({ trill (72, 71, 1), { 71, 71 } }), 0 },
        { "a stop before any start", Measure (P ("B", 4, 2, "quarter", orn (wavy ("stop"))) + P ("B", 4, 2, "quarter", orn (tr)) + P ("B", 4, 4, "half")),
          join ({ { 71 }, trill (72, 71, 1), { 71 } }), 0 },
        { "a line without a trill sign", Measure (P ("B", 4, 2, "quarter", orn (wavy ("start"))) + P ("B", 4, 2, "quarter", orn (wavy ("stop"))) + P ("B", 4, 4, "half")),
          { 71, 71, 71 }, 0 },
        { "numbers out of range, no type", Measure (P ("B", 4, 2, "quarter", orn (tr + wavy ("start", 99) + "<wavy-line number=\"x\" type=\"start\"/><wavy-line/>"))
                                                    + P ("B", 4, 2, "quarter", orn (wavy ("stop", 99) + "<wavy-line number=\"x\" type=\"stop\"/><wavy-line/>")) + P ("B", 4, 4, "half")),
          join ({ trill (72, 71, 1), { 71, 71 } }), 0 },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = Read (c.xml);
        ASSERT_NE (s, nullptr);
        WritePicture (DrawFirstPage (*s).getClippedImage ({ 0, 0, 900, 300 }), "musicxml-trill-line-" + juce::String (++index) + ".png");
        const auto played = Played (*s);
        EXPECT_EQ (Keys (played), c.keys);
        const juce::String exported = Exported (*s);
        int starts = 0, stops = 0;
        for (int at = exported.indexOf ("<wavy-line"); at >= 0; at = exported.indexOf (at + 1, "<wavy-line"))
        {
            const juce::String element = exported.substring (at, exported.indexOf (at, "/>"));
            starts += element.contains ("\"start\"") ? 1 : 0;
            stops += element.contains ("\"stop\"") ? 1 : 0;
        }
        EXPECT_EQ (starts, c.lines);
        EXPECT_EQ (stops, c.lines);
        auto again = Read (exported);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Played (*again), played);
    }
}

// A trill's line over a system break goes on over the next system, from before its first
// measure to the end of the note the line stops on; over a page break on the next page's.
TEST_F (MusicXMLOrnamentsPlayed, ATrillLineOverASystemBreakGoesOnOverTheNextSystem)
{
    const auto note = [] (const char* ornaments) {
        return juce::String ("<note><pitch><step>D</step><octave>5</octave></pitch><duration>8</duration><voice>1</voice><type>whole</type>")
               + "<notations><ornaments>" + ornaments + "</ornaments></notations></note>";
    };
    for (const char* brk : { "new-system", "new-page" })
    {
        SCOPED_TRACE (brk);
        auto s = Read (OnePart ("<measure number=\"1\"><attributes><divisions>2</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                                "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>"
                                + note ("<trill-mark/><wavy-line number=\"1\" type=\"start\"/>") + "</measure>"
                                "<measure number=\"2\"><print " + brk + "=\"yes\"/>" + note ("<wavy-line number=\"1\" type=\"stop\"/>")
                                + "</measure><measure number=\"3\">" + note ("") + "</measure>"));
        ASSERT_NE (s, nullptr);
        CBar* bar2 = s->GetBar (1);
        CBar* bar3 = s->GetBar (2);
        ASSERT_NE (bar2->GetLine(), s->GetBar (0)->GetLine());
        ASSERT_EQ (bar3->GetLine(), bar2->GetLine());
        const int pageIndex = juce::String (brk) == "new-page" ? 1 : 0;
        ASSERT_EQ (bar2->GetPage(), s->GetPage (pageIndex));
        const juce::Image page = DrawPage (*s, pageIndex);
        WritePicture (page.getClippedImage ({ 0, 0, 900, 400 }), "musicxml-trill-line-" + juce::String (brk) + ".png");
        const CStaff* staff = bar2->GetLine()->GetStaff (0);
        ASSERT_NE (staff, nullptr);
        const int top = staff->GetTopLineY (bar2->GetLine()->GetPage(), 0);
        const int space = (int) staff->GetSpaceSize (s.get(), 0);
        // dark pixels over the second system's staff, between two x
        const auto ink = [&] (int x0, int x1) {
            int n = 0;
            for (int y = top - 3 * space; y < top - 1; ++y)
                for (int x = x0; x < x1; ++x)
                    n += page.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
            return n;
        };
        EXPECT_GT (ink (bar2->GetLeft(), bar2->GetLeft() + 3 * space), 10);                // from the system's start
        EXPECT_GT (ink (bar2->GetContentRight (staff) - 3 * space, bar2->GetRight()), 10); // to the stop note's end
        EXPECT_EQ (ink (bar3->GetLeft() + space, bar3->GetRight()), 0);                    // and no further
    }
}

namespace
{
// The trill's wave on a drawn page (the recording's run of wave glyphs): where it starts, its
// baseline. Null when the page drew none.
const CRecordingArtist::TCall* WaveOf (const std::vector<CRecordingArtist::TCall>& calls)
{
    for (const auto& c : calls)
        if (c.name == "TextRotated" && c.text.isNotEmpty() && c.text[0] == 0xEAA9 && c.args.size() >= 2)
            return &c;
    return nullptr;
}

// The dark pixels of `page` in the box.
std::vector<juce::Point<int>> Ink (const juce::Image& page, juce::Rectangle<int> box)
{
    std::vector<juce::Point<int>> ink;
    box = box.getIntersection (page.getBounds());
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (page.getPixelAt (x, y).getBrightness() < 0.5f)
                ink.push_back ({ x, y });
    return ink;
}

// The note's trill mark, or null.
TMark* TrillOf (CRawNote& note)
{
    for (int i = 0; i < note.GetNumMarks(); ++i)
        if (TMark* m = note.GetMark (i); m != nullptr && m->IsTrill())
            return m;
    return nullptr;
}

// The n-th note of the first voice of measure `bar`, track 0.
CRawNote* NoteOf (CScore& s, int bar, int n)
{
    int k = 0;
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, bar)->GetNextNote (it, TItemSV { 0, 0 });)
        if (k++ == n)
            return static_cast<CRawNote*> (it);
    return nullptr;
}
} // namespace

// A line read from a file ends where its stop note ends: at the note after it. An edit that
// respaces the measure (sixteenths added in another voice under the first half) moves the notes
// on, and the drawn wave still ends there.
TEST_F (MusicXMLOrnamentsPlayed, ATrillLinesEndFollowsItsStopNoteWhenTheMeasureIsRespaced)
{
    auto s = Read (Measure (P ("C", 5, 2, "quarter", "<ornaments><trill-mark/><wavy-line number=\"1\" type=\"start\"/></ornaments>")
                            + P ("D", 5, 2, "quarter", "<ornaments><wavy-line number=\"1\" type=\"stop\"/></ornaments>")
                            + P ("E", 5, 2, "quarter") + P ("F", 5, 2, "quarter")));
    ASSERT_NE (s, nullptr);
    CBar* bar = s->GetBar (0);
    const CStaff* staff = bar->GetLine()->GetStaff (0);
    ASSERT_NE (staff, nullptr);
    const int space = (int) staff->GetSpaceSize (s.get(), 0);
    ASSERT_NE (TrillOf (*NoteOf (*s, 0, 0)), nullptr);
    // the wave's right end: the last pixel the line adds to the page
    const auto waveEnd = [&] (const juce::Image& page) {
        TMark* trill = TrillOf (*NoteOf (*s, 0, 0));
        trill->SetFlag (TMark::kHasSection, false);
        const juce::Image plain = DrawFirstPage (*s);
        trill->SetFlag (TMark::kHasSection, true);
        int right = -1;
        for (const auto& p : Ink (page, { bar->GetLeft(), 0, bar->GetRight() - bar->GetLeft(), page.getHeight() }))
            if (plain.getPixelAt (p.x, p.y).getBrightness() >= 0.5f)
                right = std::max (right, p.x);
        return right;
    };
    const auto expectAtItsStopNote = [&] (const char* when) {
        SCOPED_TRACE (when);
        const juce::Image page = DrawFirstPage (*s);
        WritePicture (page.getClippedImage ({ 0, 0, 900, 300 }), juce::String ("musicxml-trill-line-end-") + when + ".png");
        const int stop = bar->SlotToX (NoteOf (*s, 0, 1)->m_slot, staff), next = bar->SlotToX (NoteOf (*s, 0, 2)->m_slot, staff);
        const int end = waveEnd (page);
        EXPECT_GT (end, stop + space) << "past the stop note's head";
        EXPECT_LE (end, next + space / 2) << "at the note after it";
        EXPECT_GE (end, next - space) << "at the note after it";
    };
    expectAtItsStopNote ("read");
    const int before = NoteOf (*s, 0, 2)->m_slot;
    for (int clock = 0; clock < 960; clock += 120)
        AddPlayNote (s->GetTrkBar (0, 0), clock, NoteOf (*s, 0, 0)->m_slot, 60, 1, 5, 80, 1)->SetStemUp (false);
    ASSERT_TRUE (s->RespaceBar (LayoutContextOf (s.get(), &gScreenArtist, m_modes), 0));
    ASSERT_GT (NoteOf (*s, 0, 2)->m_slot, before + 64) << "the edit moves the notes after the sixteenths";
    expectAtItsStopNote ("respaced");

    // an end dragged between the stop note and the next keeps its place between them through
    // the next respace (sixteenths added under the second half too)
    const auto between = [&] {
        const int stop = bar->SlotToX (NoteOf (*s, 0, 1)->m_slot, staff), next = bar->SlotToX (NoteOf (*s, 0, 2)->m_slot, staff);
        return (double) (waveEnd (DrawFirstPage (*s)) - stop) / (double) (next - stop);
    };
    TrillOf (*NoteOf (*s, 0, 0))->trill.endSlot = (int16_t) ((NoteOf (*s, 0, 1)->m_slot + NoteOf (*s, 0, 2)->m_slot) / 2);
    const double dragged = between();
    ASSERT_GT (dragged, 0.2);
    ASSERT_LT (dragged, 0.8);
    const int nextBefore = NoteOf (*s, 0, 2)->m_slot;
    for (int clock = 960; clock < 1920; clock += 120)
        AddPlayNote (s->GetTrkBar (0, 0), clock, NoteOf (*s, 0, 2)->m_slot, 60, 1, 5, 80, 1)->SetStemUp (false);
    ASSERT_TRUE (s->RespaceBar (LayoutContextOf (s.get(), &gScreenArtist, m_modes), 0));
    ASSERT_NE (NoteOf (*s, 0, 2)->m_slot, nextBefore) << "the edit moves the note after the end";
    EXPECT_NEAR (between(), dragged, 0.15);
}

// The wave stands clear of the notes it passes over: over a low trilled note, a high one under
// the line (its head on a ledger line over the staff) stays under the wave; the sign stands with
// the wave.
TEST_F (MusicXMLOrnamentsPlayed, ATrillLinesWaveStandsClearOfAHighNoteUnderIt)
{
    auto s = Read (Measure (P ("C", 5, 2, "quarter", "<ornaments><trill-mark/><wavy-line number=\"1\" type=\"start\"/></ornaments>")
                            + P ("A", 5, 2, "quarter", "<ornaments><wavy-line number=\"1\" type=\"stop\"/></ornaments>")
                            + P ("C", 5, 4, "half")));
    ASSERT_NE (s, nullptr);
    CBar* bar = s->GetBar (0);
    const CStaff* staff = bar->GetLine()->GetStaff (0);
    ASSERT_NE (staff, nullptr);
    const int space = (int) staff->GetSpaceSize (s.get(), 0);
    const juce::Image drawn = DrawFirstPage (*s);
    WritePicture (drawn.getClippedImage ({ 0, 0, 900, 300 }), "musicxml-trill-line-over-a-high-note.png");
    ASSERT_NE (WaveOf (m_calls), nullptr);
    // the page without the line: what the wave and the sign left out
    TMark* trill = TrillOf (*NoteOf (*s, 0, 0));
    ASSERT_NE (trill, nullptr);
    trill->SetFlag (TMark::kHasSection, false);
    const juce::Image plain = DrawFirstPage (*s);
    // the high note's columns, from the page's top to the staff's top line
    const int x = bar->SlotToX (NoteOf (*s, 0, 1)->m_slot, staff);
    const int top = staff->GetTopLineY (bar->GetLine()->GetPage(), 0);
    const juce::Rectangle<int> columns { x, 0, space, top };
    const auto note = Ink (plain, columns);
    ASSERT_FALSE (note.empty());
    int noteTop = top;
    for (const auto& p : note)
        noteTop = std::min (noteTop, p.y);
    ASSERT_LT (noteTop, top - space) << "the head stands over the staff";
    int waveBottom = -1, wavePixels = 0;
    for (const auto& p : Ink (drawn, columns))
        if (plain.getPixelAt (p.x, p.y).getBrightness() >= 0.5f)
        {
            waveBottom = std::max (waveBottom, p.y);
            ++wavePixels;
        }
    ASSERT_GT (wavePixels, 0) << "the wave passes over the note";
    EXPECT_LT (waveBottom, noteTop) << "the wave stays over the head";
}

// Words over the staff at a note under a trill's line stand over the wave, as over the notes.
TEST_F (MusicXMLOrnamentsPlayed, WordsUnderATrillLineStandOverItsWave)
{
    auto s = Read (Measure (P ("F", 4, 2, "quarter", "<ornaments><trill-mark/><wavy-line number=\"1\" type=\"start\"/></ornaments>")
                            + "<direction placement=\"above\"><direction-type><words>dolce</words></direction-type></direction>"
                            + P ("F", 4, 2, "quarter") + P ("F", 4, 2, "quarter", "<ornaments><wavy-line number=\"1\" type=\"stop\"/></ornaments>")
                            + P ("F", 4, 2, "quarter")));
    ASSERT_NE (s, nullptr);
    const CStaff* staff = s->GetBar (0)->GetLine()->GetStaff (0);
    ASSERT_NE (staff, nullptr);
    const float space = staff->GetSpaceSize (s.get(), 0);
    const juce::Image page = DrawFirstPage (*s);
    WritePicture (page.getClippedImage ({ 0, 0, 900, 300 }), "musicxml-trill-line-under-words.png");
    const auto* wave = WaveOf (m_calls);
    ASSERT_NE (wave, nullptr);
    const auto words = TextsNamed ("dolce");
    ASSERT_EQ (words.size(), 1u);
    const TDrawnText& w = words[0];
    ASSERT_GT (w.x, (float) wave->args[0]) << "the words stand where the wave runs";
    // the words' descent, a quarter of their size under their baseline, over the wave's crests
    EXPECT_LT (w.y + w.size / 4.0f, (float) wave->args[1] - 0.6f * space);
}
