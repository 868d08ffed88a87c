// Real-world notation read as written and played into a MIDI file as the exporting tool does.
#include <gtest/gtest.h>
#include <map>
#include <tuple>
#include <utility>
#include <vector>
#include "../formats/MusicXMLReadAsWrittenFixture.h"
#include "SmfEvents.h"
#include "playback/ExportMidiFile.h"

namespace
{
class MusicXMLReadAsWritten : public MusicXMLReadAsWrittenFixture
{
protected:
    // (start tick, key) of every note midi_export writes for the score, by start and key.
    std::vector<std::pair<int, int>> Played (CScore& s)
    {
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        const auto f = smf_test::Read (out);
        EXPECT_TRUE (f.ok);
        std::vector<std::pair<int, int>> notes;
        for (const auto& n : f.Sorted())
            notes.emplace_back ((int) n.on, n.key);
        return notes;
    }

};
} // namespace

// A trumpet in B flat and a horn in E flat show the keys written in the file (two and three
// sharps) over the concert C of the score; their notes keep their spelling without accidentals,
// and sound a tone and a major sixth lower.
TEST_F (MusicXMLReadAsWritten, TransposingPartsShowTheKeyOfTheFile)
{
    auto s = Converted ("transposing.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 3);
    const int written[] = { 9, 10, 0 }; // D major, A major, C major
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE (t);
        EXPECT_EQ (s->GetLine (0)->GetStaff (t)->m_key, written[t]);
        EXPECT_EQ (s->GetTrack (t)->GetKey(), 0); // every part sounds in C
    }
    for (int t = 0; t < 2; ++t)
        for (CRawNote* n : TrackItems<CRawNote> (*s, NOTE_OBJ, t))
            for (int h = 0; h < n->m_numParts; ++h)
                EXPECT_FALSE (n->GetHead (h)->ShowsAccidental()) << "track " << t << " pitch " << (int) n->GetHead (h)->pitch;
    // the trumpet's change to written C major sounds in B flat major
    const auto keys = TrackItems<CKeySig> (*s, KEYSIG_OBJ, 0);
    ASSERT_EQ (keys.size(), 1u);
    EXPECT_EQ (keys[0]->m_key, 0);
    EXPECT_EQ (keys[0]->m_concertKey, 2);

    DrawPage (*s, "transposing");
    // two and three sharps in the keys; the trumpet's two cancelled by naturals; the flute's
    // two flats: no accidental besides
    EXPECT_EQ (Glyphs (kSharp).size(), 5u);
    EXPECT_EQ (Glyphs (kNatural).size(), 2u);
    EXPECT_EQ (Glyphs (kFlat).size(), 2u);

    const auto played = Played (*s);
    // the written notes sound transposed, once
    std::vector<std::pair<int, int>> expected = { { 0, 60 }, { 0, 72 }, { 0, 72 }, { 480, 64 }, { 480, 74 }, { 480, 74 },
                                                  { 960, 67 }, { 960, 76 }, { 960, 76 }, { 1440, 59 }, { 1440, 71 }, { 1440, 71 },
                                                  { 1920, 60 }, { 1920, 70 }, { 1920, 70 }, { 2880, 75 }, { 2880, 75 } };
    EXPECT_EQ (played, expected);
}

// A part the part list does not name is read as a part of its own after the listed ones.
TEST_F (MusicXMLReadAsWritten, PartOutsideThePartListIsAPartOfItsOwn)
{
    auto s = Converted ("part-not-listed.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 2);
    EXPECT_EQ (s->GetTrack (0)->GetName (true), "Violin");
    EXPECT_EQ (s->GetNumBars(), 2);
    const auto rows = Notes (*s, 1);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].pitch, 48);
    EXPECT_EQ (rows[1].measure, 1);
    EXPECT_EQ (rows[1].pitch, 43);
    DrawPage (*s, "part-not-listed");
    const std::vector<std::pair<int, int>> expected = { { 0, 48 }, { 0, 76 }, { 480, 74 }, { 960, 43 } };
    EXPECT_EQ (Played (*s), expected);
}

// Notes of one beamed run move between the staves of a piano part without moving in time:
// the second staff keeps its treble clef, no rest fills either staff, the runs keep their
// beams and the next measure plays at its place.
TEST_F (MusicXMLReadAsWritten, CrossStaffNotesChangeStaffWithoutMovingInTime)
{
    auto s = Converted ("cross-staff.musicxml");
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->GetClef (1), 0);
    int shownRests = 0;
    for (const auto& [bar, r] : TrackItemsByBar<CRest> (*s, REST_OBJ))
        shownRests += bar == 0 && ! r->IsHidden() ? 1 : 0;
    EXPECT_EQ (shownRests, 0);
    const auto m1 = Notes (*s, 0);
    int inFirst = 0;
    for (const auto& r : m1)
        if (r.measure == 0)
        {
            ++inFirst;
            EXPECT_EQ (r.clock % 240, 0);
        }
    EXPECT_EQ (inFirst, 8);
    for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (*s, NOTE_OBJ))
        EXPECT_TRUE (bar != 0 || n->HasBeam()) << n->GetClock();
    DrawPage (*s, "cross-staff");

    const auto played = Played (*s);
    const std::vector<std::pair<int, int>> expected = { { 0, 72 },    { 240, 69 },  { 480, 65 },  { 720, 62 },  { 960, 64 },
                                                        { 1200, 67 }, { 1440, 71 }, { 1680, 74 }, { 1920, 60 }, { 1920, 64 },
                                                        { 1920, 76 }, { 1920, 79 }, { 2880, 62 }, { 2880, 65 }, { 2880, 77 },
                                                        { 2880, 81 } };
    EXPECT_EQ (played, expected);
}

// Five eighths in the time of four with a triplet of sixteenths inside: the notes play at their
// times, the score holds both brackets, and the export gives the notes the product of the
// ratios and reads back to the same times.
TEST_F (MusicXMLReadAsWritten, NestedTupletsPlayAtTheirTimes)
{
    auto s = Converted ("nested-tuplets.musicxml");
    ASSERT_NE (s, nullptr);
    // an eighth of the 5:4 is 192 ticks, a sixteenth of the triplet inside it 64
    const std::vector<std::pair<int, int>> expected = { { 0, 72 },   { 192, 74 }, { 384, 76 }, { 448, 77 }, { 512, 79 },
                                                        { 576, 81 }, { 768, 83 }, { 960, 84 }, { 1920, 79 } };
    EXPECT_EQ (Played (*s), expected);
    EXPECT_EQ (CountItems (*s, 0, TUPLET_OBJ), 2);
    DrawPage (*s, "nested-tuplets");

    auto again = ExportedAndConverted (*s, "nested-tuplets");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Played (*again), expected);
    EXPECT_EQ (CountItems (*again, 0, TUPLET_OBJ), 2);
    const juce::String text = m_dir.getChildFile ("nested-tuplets-exported.musicxml").loadFileAsString();
    EXPECT_TRUE (text.contains ("<actual-notes>15</actual-notes>"));
    EXPECT_TRUE (text.contains ("<tuplet-number>3</tuplet-number>"));
}

// Grace notes as written: beamed pairs keep their beams (no flags) and their slurs into their
// notes, after-graces at a measure's end stay there, after the note they follow, and a grace
// note before a rest stays before that rest. The same after the export and a new import.
TEST_F (MusicXMLReadAsWritten, GraceNotesKeepTheirBeamsSlursAndPlaces)
{
    struct TCase
    {
        const char* file;
        int graces, beamed, beams, slurs;
        std::vector<std::pair<int, int>> played; // (tick, key): every note from the grace notes' first
    } const cases[] = {
        { "grace-beamed-pair.musicxml", 6, 6, 3, 3, { { 320, 77 }, { 400, 81 }, { 480, 79 }, { 1440, 76 }, { 1840, 67 }, { 1880, 71 }, { 1920, 69 } } },
        // (the whole note trills before its after-graces)
        { "grace-after-grace.musicxml", 2, 2, 1, 1, { { 1840, 72 }, { 1880, 74 }, { 1920, 76 } } },
        { "grace-before-rest.musicxml", 2, 0, 0, 0, { { 0, 72 }, { 480, 69 }, { 960, 76 }, { 1920, 67 }, { 2880, 77 } } },
    };
    for (const auto& c : cases)
    {
        auto s = Converted (c.file);
        ASSERT_NE (s, nullptr);
        const juce::String name = juce::String (c.file).upToFirstOccurrenceOf (".", false, false);
        for (const char* road : { "converted", "exported" })
        {
            SCOPED_TRACE (juce::String (c.file) + " " + road);
            std::vector<std::pair<int, CRawNote*>> graces;
            for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (*s, NOTE_OBJ))
                if (n->IsGrace())
                    graces.emplace_back (bar, n);
            ASSERT_EQ ((int) graces.size(), c.graces);
            EXPECT_EQ ((int) std::count_if (graces.begin(), graces.end(), [] (const auto& g) { return g.second->HasBeam(); }), c.beamed);
            EXPECT_EQ (CountItems (*s, 0, BEAM_OBJ), c.beams);
            EXPECT_EQ (CountItems (*s, 0, SLUR_OBJ), c.slurs);
            // each grace note stands just before the note or rest it leads into, after-graces after
            // the measure's last note
            for (const auto& [bar, g] : graces)
            {
                CBarItem* next = nullptr;
                for (CBarItem* it = g->NextItem(); it != nullptr && ! it->IsEOB() && next == nullptr; it = it->NextItem())
                    if (it->IsNoteOrRest() && ! it->IsGrace() && it->IsInSV (g->GetItemSV()))
                        next = it;
                if (next != nullptr)
                {
                    EXPECT_EQ (next->GetClock(), g->GetClock()) << bar;
                    EXPECT_GT (next->GetSlot(), g->GetSlot()) << bar;
                }
                else
                    EXPECT_EQ (g->GetClock(), s->GetBar (bar)->GetBarClocks()) << bar;
            }
            auto played = Played (*s);
            played.erase (played.begin(), std::find (played.begin(), played.end(), c.played.front()));
            EXPECT_EQ (played, c.played);
            DrawPage (*s, name + "-" + road);
            // beamed grace notes show no flags
            if (c.beamed == c.graces)
            {
                for (juce::juce_wchar flag = 0xE240; flag <= 0xE243; ++flag)
                    EXPECT_TRUE (Glyphs (flag).empty()) << std::hex << (int) flag;
            }
            if (juce::String (road) == "converted")
            {
                s = ExportedAndConverted (*s, name);
                ASSERT_NE (s, nullptr);
            }
        }
    }
}

// Repeats and endings play the measures in the order the file asks for: a repeat's "times",
// endings for lists of passes and endings without a number, a repeated measure inside a first
// ending. The export plays the same order again. Each measure holds one whole note of its own
// pitch (C4, D4, E4 ... for measures 1, 2, 3 ...).
TEST_F (MusicXMLReadAsWritten, RepeatsAndEndingsPlayTheOrderTheFileAsks)
{
    struct TCase
    {
        const char* file;
        std::vector<int> order; // measures, 1-based
    } const cases[] = {
        { "repeat-times.musicxml", { 1, 2, 3, 2, 3, 2, 3, 4, 5 } },
        { "endings-pass-lists.musicxml", { 1, 2, 1, 3, 1, 4, 1, 3, 1, 5, 6 } },
        { "endings-unnumbered.musicxml", { 1, 2, 1, 3, 4 } },
        { "ending-holds-repeat.musicxml", { 1, 2, 3, 3, 4, 1, 5, 6 } },
    };
    const auto order = [] (const std::vector<std::pair<int, int>>& played) {
        const int keys[] = { 60, 62, 64, 65, 67, 69, 71 };
        std::vector<int> measures;
        for (const auto& [tick, key] : played)
            measures.push_back ((int) (std::find (std::begin (keys), std::end (keys), key) - std::begin (keys)) + 1);
        return measures;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play").getChildFile (c.file));
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (order (Played (*s)), c.order);
        auto again = ExportedAndConverted (*s, juce::String (c.file).upToFirstOccurrenceOf (".", false, false));
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (order (Played (*again)), c.order);
    }
}

// Ties that leave the notes of an arpeggiated chord one after the other all end on the chord
// of the next measure: each note sounds on through it, and the chord is not struck again.
TEST_F (MusicXMLReadAsWritten, TiesIntoAChordKeepEveryNoteSounding)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/ties-into-chord.musicxml"));
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (CountItems (*s, 0, TIE_OBJ), 3);
    const juce::File out = m_dir.getChildFile ("ties.mid");
    ASSERT_TRUE (ExportMidiFile (s.get(), out));
    const auto f = smf_test::Read (out);
    ASSERT_TRUE (f.ok);
    std::vector<std::tuple<int, int, int>> notes; // key, start, end
    for (const auto& n : f.Sorted())
        notes.emplace_back (n.key, (int) n.on, (int) n.off);
    // E4, G4 and C5 from beats 2, 3 and 4 to the end of the chord's half note
    const std::vector<std::tuple<int, int, int>> expected = { { 64, 480, 2880 }, { 67, 960, 2880 }, { 72, 1440, 2880 },
                                                              { 76, 1680, 1920 }, { 74, 2880, 3840 } };
    EXPECT_EQ (notes, expected);
}

// A grace chord is one grace note with its heads, and its heads sound together, before the
// note they lead into. A grace chord's note tied into the main note sounds on through it; the
// main note is not struck again.
TEST_F (MusicXMLReadAsWritten, GraceChordSoundsAsAChord)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/grace-chord.musicxml"));
    ASSERT_NE (s, nullptr);
    std::vector<int> heads;
    for (CRawNote* n : TrackItems<CRawNote> (*s, NOTE_OBJ, 0))
        if (n->IsGrace())
            heads.push_back (n->m_numParts);
    EXPECT_EQ (heads, (std::vector<int> { 2, 3, 2 }));
    const juce::File out = m_dir.getChildFile ("graces.mid");
    ASSERT_TRUE (ExportMidiFile (s.get(), out));
    const auto f = smf_test::Read (out);
    ASSERT_TRUE (f.ok);
    const auto notes = f.Sorted();
    ASSERT_EQ (notes.size(), 10u);
    std::map<int, smf_test::TNote> first; // the first note of each key
    for (const auto& n : notes)
        first.emplace (n.key, n);
    EXPECT_EQ (first[71].on, first[74].on);
    EXPECT_EQ (first[69].on, first[72].on);
    EXPECT_EQ (first[69].on, first[76].on);
    EXPECT_LT (first[71].on, first[69].on);
    EXPECT_LE (first[69].on, 480);
    // the tied E5 from its grace chord to the end of its quarter, once
    const smf_test::TNote& e5 = notes[8];
    EXPECT_EQ (e5.key, 76);
    EXPECT_LE (e5.on, 960);
    EXPECT_EQ (e5.off, 1440);
    EXPECT_EQ (notes[9].key, 67);
    EXPECT_EQ (notes[9].on, 1440);
}

// The two notes of a tremolo alternate at the value of all its strokes, the file's marks and
// beams together, over the time the pair takes; chords alternate as chords, and a pair whose
// strokes are all beams (no marks) alternates too. The 2:1 the file writes for the half value
// is the tremolo's: the pair takes the time of one of its notes, and the notes after it keep
// their places.
TEST_F (MusicXMLReadAsWritten, TwoNoteTremolosAlternateTheirNotes)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/two-note-tremolos.musicxml"));
    ASSERT_NE (s, nullptr);
    std::vector<std::pair<int, int>> expected;
    for (int t = 0; t < 960; t += 60) // a half note pair: a beam and two marks, 32nds
        expected.emplace_back (t, t % 120 == 0 ? 69 : 72);
    expected.pop_back(); // the figure ends one 32nd before the pair does
    for (int t = 960; t < 1620; t += 60) // dotted quarter chords: three beams, 32nds
    {
        const bool lower = (t - 960) % 120 == 0;
        expected.emplace_back (t, lower ? 65 : 74);
        expected.emplace_back (t, lower ? 69 : 77);
    }
    expected.emplace_back (1680, 67);
    for (int t = 1920; t < 2760; t += 120) // marks alone, no beam: 16ths
        expected.emplace_back (t, (t - 1920) % 240 == 0 ? 64 : 67);
    expected.emplace_back (2880, 71);
    EXPECT_EQ (Played (*s), expected);
}

// A trill mark read from a file trills as one put on from the palette: from the upper note,
// at the 32nds (60 clocks) a quarter's trill gets.
TEST_F (MusicXMLReadAsWritten, TrillMarkPlaysAsATrill)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/trill-mark.musicxml"));
    ASSERT_NE (s, nullptr);
    std::vector<std::pair<int, int>> expected;
    for (int t = 0; t < 420; t += 60)
        expected.emplace_back (t, t % 120 == 0 ? 77 : 76);
    expected.emplace_back (480, 72);
    EXPECT_EQ (Played (*s), expected);
}
