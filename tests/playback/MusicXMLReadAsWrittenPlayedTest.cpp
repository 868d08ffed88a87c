// Real-world notation read as written and played into a MIDI file as the exporting tool does.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>
#include "../formats/MusicXMLReadAsWrittenFixture.h"
#include "SmfEvents.h"
#include "items/CTuplet.h"
#include "PlayedNotes.h"
#include "playback/Sequencer.h"

namespace
{
class MusicXMLReadAsWritten : public MusicXMLReadAsWrittenFixture
{
protected:
    // (start tick, key) of every note midi_export writes for the score, by start and key.
    std::vector<std::pair<int, int>> Played (CScore& s)
    {
        return PlayedNotes (s, m_dir.getChildFile ("out.mid"));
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

// Tuplets whose time the file gives otherwise than by one bracket's ratio: notes a backup after
// each shortens, nested tuplets ending on one note before the next tuplet, grace notes starting
// the tuplet their note starts, and a tuplet making up a pickup. Each note keeps the ratio that times it, each bracket starts on its first note, and the
// export reads back to the same clocks and sound.
TEST_F (MusicXMLReadAsWritten, TupletsKeepTheTimesTheFileGives)
{
    struct TNote
    {
        int clock, top, bot;
        bool operator== (const TNote& o) const { return clock == o.clock && top == o.top && bot == o.bot; }
    };
    struct TCase
    {
        const char* file;
        std::vector<TNote> notes;      // of the first measure
        std::vector<int> tupletClocks; // where its brackets start
        std::vector<std::pair<int, int>> played;
    } const cases[] = {
        // 2/9 of a quarter each: a dotted sixteenth in 27:16; the brackets show the file's 3:2
        { "tuplet-backups.musicxml",
          { { 0, 27, 16 }, { 106, 27, 16 }, { 213, 27, 16 }, { 320, 27, 16 }, { 426, 27, 16 }, { 533, 27, 16 },
            { 640, 27, 16 }, { 746, 27, 16 }, { 853, 27, 16 } },
          { 0, 320, 640 },
          { { 0, 60 }, { 0, 72 }, { 106, 74 }, { 213, 76 }, { 320, 77 }, { 426, 79 }, { 533, 81 }, { 640, 83 }, { 746, 84 }, { 853, 86 },
            { 1440, 79 } } },
        // the triplet after the nested pair is timed by its own ratio alone
        { "nested-tuplets-end-together.musicxml",
          { { 0, 3, 2 }, { 160, 3, 2 }, { 320, 3, 2 }, { 373, 3, 2 }, { 426, 3, 2 }, { 480, 3, 2 }, { 640, 3, 2 }, { 800, 3, 2 }, { 960, 0, 0 } },
          { 0, 320, 480 },
          { { 0, 72 }, { 160, 74 }, { 320, 76 }, { 373, 77 }, { 426, 79 }, { 480, 81 }, { 640, 83 }, { 800, 84 }, { 960, 86 },
            { 1920, 79 } } },
        // the grace notes' starts give way to their note's: one triplet
        { "tuplet-grace-start.musicxml",
          { { 0, 0, 0 }, { 120, 0, 0 }, { 240, 3, 2 }, { 240, 3, 2 }, { 240, 3, 2 }, { 320, 3, 2 }, { 400, 3, 2 }, { 480, 0, 0 } },
          { 240 },
          { { 0, 72 }, { 120, 74 }, { 200, 76 }, { 220, 77 }, { 240, 79 }, { 320, 81 }, { 400, 83 }, { 480, 84 }, { 960, 79 } } },
        // the pickup's notes stand at the end of its measure
        { "tuplet-pickup.musicxml",
          { { 480, 7, 4 }, { 548, 7, 4 }, { 617, 7, 4 }, { 685, 7, 4 }, { 754, 7, 4 }, { 822, 7, 4 }, { 891, 7, 4 } },
          { 480 },
          { { 0, 72 }, { 68, 74 }, { 137, 76 }, { 205, 77 }, { 274, 79 }, { 342, 81 }, { 411, 83 }, { 480, 72 } } },
    };
    for (const auto& c : cases)
    {
        auto s = Converted (c.file);
        ASSERT_NE (s, nullptr);
        const juce::String name = juce::String (c.file).upToFirstOccurrenceOf (".", false, false);
        auto again = ExportedAndConverted (*s, name);
        ASSERT_NE (again, nullptr);
        for (CScore* score : { s.get(), again.get() })
        {
            SCOPED_TRACE (juce::String (c.file) + (score == s.get() ? " converted" : " exported"));
            CTrkBar* tb = score->GetTrkBar (0, 0);
            ASSERT_NE (tb, nullptr);
            std::vector<TNote> notes;
            for (CScoreItem* it = nullptr; tb->GetNextNote (it, TItemSV { 0, 0 });)
            {
                const auto* n = static_cast<const CRawNote*> (it);
                notes.push_back ({ n->GetClock(), n->m_tupletTop, n->m_tupletBot });
            }
            EXPECT_TRUE (notes == c.notes);
            std::vector<const CBarItem*> tuplets;
            std::vector<int> tupletClocks;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, TUPLET_OBJ);)
            {
                tuplets.push_back (static_cast<const CBarItem*> (it));
                tupletClocks.push_back (tuplets.back()->GetClock());
            }
            EXPECT_EQ (tupletClocks, c.tupletClocks);
            // each bracket starts on a note: the first it holds
            for (const CBarItem* t : tuplets)
            {
                bool onNote = false;
                for (CScoreItem* n = nullptr; tb->GetNextNote (n, TItemSV { 0, 0 });)
                    onNote = onNote || static_cast<const CBarItem*> (n)->GetSlot() == t->GetSlot();
                EXPECT_TRUE (onNote) << "tuplet at " << t->GetClock();
            }
            EXPECT_EQ (Played (*score), c.played);
        }
    }
    // the brackets over the shortened notes show the ratio the file writes
    auto s = Converted ("tuplet-backups.musicxml");
    ASSERT_NE (s, nullptr);
    const auto tuplets = TrackItems<CTuplet> (*s, TUPLET_OBJ);
    ASSERT_EQ (tuplets.size(), 3u);
    for (const CTuplet* t : tuplets)
        EXPECT_EQ (std::make_pair ((int) t->m_tupletTop, (int) t->m_tupletBot), std::make_pair (3, 2));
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
            // (ticks from the piece's first beat: the file starts with the first grace notes)
            const int lead = SeqGraceLeadIn (*s, s->GetBar (0)->GetPickupOffset());
            for (auto& note : played)
                note.first -= lead;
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

// A tie whose end the file never gives leaves its note to sound its own length: a new tie on
// the same sound replaces it. A tie ended two barlines on sounds over the note between, which
// is struck as written.
TEST_F (MusicXMLReadAsWritten, TiesEndWhereTheFileEndsThem)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/ties-not-ended.musicxml"));
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (CountItems (*s, 0, TIE_OBJ), 1); // G4 from measure 3 into 4
    const auto played = Played (*s);
    const std::vector<std::pair<int, int>> expected = { { 0, 64 }, { 960, 64 }, { 1920, 67 }, { 3840, 67 }, { 7680, 69 }, { 9600, 69 }, { 13440, 72 } };
    EXPECT_EQ (played, expected);
    const juce::File out = m_dir.getChildFile ("ties.mid");
    ASSERT_TRUE (ExportMidiFile (s.get(), out));
    const auto f = smf_test::Read (out);
    ASSERT_TRUE (f.ok);
    int latestA = 0; // the A4 of measure 5 sounds to the end of measure 7
    for (const auto& n : f.Sorted())
        if (n.key == 69)
            latestA = std::max (latestA, (int) n.off);
    EXPECT_EQ (latestA, 13440);
}

// A grace note sounds its own length just before the note it leads into, and the note before
// it ends where it starts; one after the measure's last note sounds before the next measure. Two
// grace notes tied together sound as one, up to the main note.
TEST_F (MusicXMLReadAsWritten, GraceNotesSoundJustBeforeTheirNotes)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/grace-timing.musicxml"));
    ASSERT_NE (s, nullptr);
    const juce::File out = m_dir.getChildFile ("graces.mid");
    ASSERT_TRUE (ExportMidiFile (s.get(), out));
    const auto f = smf_test::Read (out);
    ASSERT_TRUE (f.ok);
    std::vector<std::tuple<int, int, int>> notes; // start, key, end
    for (const auto& n : f.Sorted())
        notes.emplace_back ((int) n.on, n.key, (int) n.off);
    std::sort (notes.begin(), notes.end());
    // an eighth grace lasts a third of an eighth, a 16th a third of a 16th
    const std::vector<std::tuple<int, int, int>> expected = { { 0, 69, 400 },     { 400, 74, 480 },   { 480, 72, 960 },
                                                              { 960, 71, 1400 },  { 1400, 77, 1440 }, { 1440, 76, 1840 },
                                                              { 1840, 79, 1920 }, { 1920, 77, 2880 } };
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

namespace
{
// Twenty parts of three 4/4 measures: a timpani roll of notes with a duration but no type
// (85 of 1024 divisions each), a part of untyped dotted, plain and triplet values, an organ
// part whose first staff has untyped measure rests over voices 5-7 on its second staff, and
// seventeen parts of quarters. Every part ends with a whole note in the last measure.
juce::String UntypedDurationsScore()
{
    juce::String list, parts;
    const auto pitch = [] (const char* step, int octave) { return juce::String ("<pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch>"; };
    const auto attributes = [] (int divisions, int staves, const char* clef) {
        return "<attributes><divisions>" + juce::String (divisions) + "</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
               + (staves > 1 ? "<staves>" + juce::String (staves) + "</staves>" : juce::String()) + clef + "</attributes>";
    };
    const juce::String treble = "<clef><sign>G</sign><line>2</line></clef>";
    for (int p = 0; p < 20; ++p)
    {
        const juce::String id = "P" + juce::String (p + 1);
        list << "<score-part id=\"" << id << "\"><part-name>Part " << (p + 1) << "</part-name></score-part>";
        parts << "<part id=\"" << id << "\">";
        for (int m = 0; m < 3; ++m)
        {
            parts << "<measure number=\"" << (m + 1) << "\">";
            if (p == 0)
            {
                parts << (m == 0 ? attributes (1024, 1, "<clef><sign>F</sign><line>4</line></clef>") : juce::String());
                if (m < 2)
                    for (int k = 0; k < 48; ++k)
                        parts << "<note>" << pitch ("G", 2) << "<duration>85</duration><voice>1</voice></note>";
                else
                    parts << "<note>" << pitch ("C", 3) << "<duration>4096</duration><voice>1</voice><type>whole</type></note>";
            }
            else if (p == 1)
            {
                parts << (m == 0 ? attributes (6, 1, treble.toRawUTF8()) : juce::String());
                if (m < 2)
                    for (const int d : { 9, 3, 2, 2, 2, 6 })
                        parts << "<note>" << pitch ("E", 5) << "<duration>" << d << "</duration><voice>1</voice></note>";
                else
                    parts << "<note>" << pitch ("E", 5) << "<duration>24</duration><voice>1</voice><type>whole</type></note>";
            }
            else if (p == 2)
            {
                parts << (m == 0 ? attributes (4, 2, (treble + "<clef number=\"2\"><sign>F</sign><line>4</line></clef>").toRawUTF8()) : juce::String());
                parts << "<note><rest/><duration>16</duration><voice>1</voice><staff>1</staff></note>";
                const char* steps[] = { "C", "E", "G" };
                for (int v = 0; v < 3; ++v)
                {
                    parts << "<backup><duration>16</duration></backup>";
                    const juce::String type = m < 2 ? "half" : "whole";
                    for (int k = 0; k < (m < 2 ? 2 : 1); ++k)
                        parts << "<note>" << pitch (steps[v], 3) << "<duration>" << (m < 2 ? 8 : 16) << "</duration><voice>" << (5 + v)
                              << "</voice><type>" << type << "</type><staff>2</staff></note>";
                }
            }
            else
            {
                parts << (m == 0 ? attributes (1, 1, treble.toRawUTF8()) : juce::String());
                for (int k = 0; k < (m < 2 ? 4 : 1); ++k)
                    parts << "<note>" << pitch ("A", 4) << "<duration>" << (m < 2 ? 1 : 4) << "</duration><voice>1</voice><type>" << (m < 2 ? "quarter" : "whole") << "</type></note>";
            }
            parts << "</measure>";
        }
        parts << "</part>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"4.0\"><part-list>" + list + "</part-list>" + parts + "</score-partwise>";
}
} // namespace

// Durations the file gives without a type hold: the notes take the value (with dots, or in the
// ratio of a tuplet) that lasts them, an untyped measure rest fills its measure, and no measure
// grows past its meter, so every part plays to the last measure in time.
TEST_F (MusicXMLReadAsWritten, UntypedDurationsKeepEveryPartInTime)
{
    const juce::File file = m_dir.getChildFile ("untyped-durations.musicxml");
    ASSERT_TRUE (file.replaceWithText (UntypedDurationsScore()));
    auto s = Converted (file);
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 20);
    ASSERT_EQ (s->GetNumBars(), 3);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ (s->GetBar (b)->GetTotalClocks(), 1920) << "measure " << b;
    for (int t = 0; t < 20; ++t)
        for (const auto& r : Notes (*s, t))
            EXPECT_LE (r.clock + r.clocks, 1920) << "track " << t << " measure " << r.measure << " clock " << r.clock;

    // the second part's values: dotted quarter, eighth, three triplet eighths, quarter
    const auto values = TrackItems<CRawNote> (*s, NOTE_OBJ, 1);
    ASSERT_EQ (values.size(), 13u);
    const int index[] = { 3, 4, 4, 4, 4, 3 }, dots[] = { 1, 0, 0, 0, 0, 0 }, top[] = { 0, 0, 3, 3, 3, 0 };
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (values[(size_t) k]->GetNoteIndex(), index[k]);
        EXPECT_EQ (values[(size_t) k]->GetNumDots(), dots[k]);
        EXPECT_EQ ((int) values[(size_t) k]->m_tupletTop, top[k]);
    }
    // the roll's notes in a 128:85 ratio of the 32nd
    const auto roll = TrackItems<CRawNote> (*s, NOTE_OBJ, 0);
    ASSERT_EQ (roll.size(), 97u);
    EXPECT_EQ (roll[0]->GetNoteIndex(), 6);
    EXPECT_EQ ((int) roll[0]->m_tupletTop, 128);
    EXPECT_EQ ((int) roll[0]->m_tupletBot, 85);
    DrawPage (*s, "untyped-durations");

    const auto played = Played (*s);
    // every part sounds its last whole note at the last measure's start, the organ's voices too:
    // 22 notes, heard as the file's tracks merged. Parts 19 and 20 take the channels of parts 4
    // and 5 again and strike the same A4 with them: one sound each.
    int restrikes = -1, last = 0;
    for (const auto& n : smf_test::Read (m_dir.getChildFile ("out.mid")).Heard (&restrikes))
        last += n.on == 3840 ? 1 : 0;
    EXPECT_EQ (last, 20);
    EXPECT_EQ (restrikes, 0);
    int roll1 = 0;
    for (const auto& [tick, key] : played)
        if (key == 43)
        {
            EXPECT_NEAR (tick, std::lround (roll1 % 48 * 85 * 480 / 1024.0) + roll1 / 48 * 1920, 1) << roll1;
            ++roll1;
        }
    EXPECT_EQ (roll1, 96);
    const std::vector<std::pair<int, int>> organ = { { 0, 48 }, { 0, 52 }, { 0, 55 }, { 960, 48 }, { 960, 52 }, { 960, 55 } };
    for (const auto& n : organ)
        EXPECT_NE (std::find (played.begin(), played.end(), n), played.end()) << n.first << " " << n.second;
}

// Tuplets play as their time-modification times them: a bracket showing 7:5 over triplets, a
// 4:3 written as four quarters in the time of two dotted quarters, 4:3 then 17:3 eighths, and a
// 5:4 inside a triplet whose notes' time-modification disagrees with their durations (these
// hold), and 5:4s inside a triplet that starts on the same note as the first. Each bracket
// shows the numbers the file writes.
TEST_F (MusicXMLReadAsWritten, TupletsPlayAsTheirTimeModificationTimesThem)
{
    auto s = Converted ("timed-tuplets.musicxml");
    ASSERT_NE (s, nullptr);
    std::vector<std::pair<double, int>> expected;
    const auto run = [&expected] (double from, double step, std::vector<int> keys) {
        for (size_t k = 0; k < keys.size(); ++k)
            expected.emplace_back (from + step * (double) k, keys[k]);
    };
    run (0, 160, { 72, 72, 72 });
    run (480, 320, { 74, 74, 74, 76 });
    run (1920, 360, { 77, 77, 77, 77, 79 });
    run (3840, 180, { 69, 69, 69, 69 });
    run (4560, 720.0 / 17, { 60, 62, 64, 65, 67, 69, 71, 60, 62, 64, 65, 67, 69, 71, 60, 62, 64 });
    run (5280, 240, { 71, 72 });
    run (5760, 160, { 62, 64 });
    run (6080, 64, { 72, 74, 76, 77, 79 });
    run (6400, 160, { 65, 67, 69 });
    run (7680, 64, { 72, 74, 76, 77, 79 });
    run (8000, 160, { 69, 71 });
    run (8320, 64, { 79, 77, 76, 74, 72 });
    run (8640, 0, { 72 });
    const auto played = Played (*s);
    ASSERT_EQ (played.size(), expected.size());
    std::sort (expected.begin(), expected.end());
    for (size_t i = 0; i < played.size(); ++i)
    {
        EXPECT_NEAR (played[i].first, expected[i].first, 1.0) << i;
        EXPECT_EQ (played[i].second, expected[i].second) << i;
    }
    std::vector<CTuplet*> tuplets;
    int inLast = 0;
    for (const auto& [bar, t] : TrackItemsByBar<CTuplet> (*s, TUPLET_OBJ, 0))
        if (bar < 4)
            tuplets.push_back (t);
        else
            ++inLast;
    EXPECT_EQ (inLast, 3);
    ASSERT_EQ (tuplets.size(), 7u);
    const int shown[][2] = { { 7, 5 }, { 3, 2 }, { 4, 2 }, { 4, 3 }, { 17, 3 }, { 3, 2 }, { 5, 4 } };
    for (size_t k = 0; k < tuplets.size(); ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ ((int) tuplets[k]->m_tupletTop, shown[k][0]);
        EXPECT_EQ ((int) tuplets[k]->m_tupletBot, shown[k][1]);
    }
    DrawPage (*s, "timed-tuplets");
}

// Measures without a meter (senza misura) last what their notes last, or, holding a measure
// rest only, what the rest lasts; they show no meter, and the meter given after them is shown.
TEST_F (MusicXMLReadAsWritten, SenzaMisuraMeasuresLastWhatTheyHold)
{
    auto s = Converted ("senza-misura.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 3);
    const std::vector<std::pair<int, int>> expected = { { 0, 69 }, { 240, 71 }, { 480, 72 }, { 2160, 74 }, { 2640, 76 }, { 3120, 77 } };
    EXPECT_EQ (Played (*s), expected);
    for (int b = 0; b < 2; ++b)
        EXPECT_EQ (s->GetBar (b)->m_meter.flags & (TMeter::kShowMain | TMeter::kShowComp), 0) << "measure " << b;
    const TMeter& third = s->GetBar (2)->m_meter;
    EXPECT_EQ ((int) third.topNum, 3);
    EXPECT_EQ ((int) third.botNum, 4);
    EXPECT_NE (third.flags & TMeter::kShowMain, 0);
    DrawPage (*s, "senza-misura");
    // one meter drawn: the 3/4 after the free measures
    EXPECT_EQ (Glyphs (0xE083).size(), 1u);
    EXPECT_EQ (Glyphs (0xE084).size(), 1u);
}

// Only a first measure that holds less than its meter is a pickup. A lone 16th opening a long
// meter later on plays where the file puts it; the measure lasts what it holds, and the meter
// written there shows from the next measure, which is as long as the meter says.
TEST_F (MusicXMLReadAsWritten, IncompleteMeasureInsideAPiecePlaysItsNotes)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/short-measure-after-rest.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 5);
    const std::vector<std::pair<int, int>> expected = { { 0, 72 }, { 1440, 74 }, { 4320, 79 }, { 11880, 69 }, { 14760, 71 } };
    EXPECT_EQ (Played (*s), expected);
    const CBar& lone = *s->GetBar (2);
    EXPECT_EQ (lone.m_flags & CBar::kPickup, 0);
    EXPECT_EQ (lone.GetBarClocks(), 120);
    EXPECT_EQ (lone.m_meter.flags & (TMeter::kShowMain | TMeter::kShowComp), 0);
    const TMeter& next = s->GetBar (3)->m_meter;
    EXPECT_EQ ((int) next.topNum, 31);
    EXPECT_EQ ((int) next.botNum, 8);
    EXPECT_NE (next.flags & TMeter::kShowMain, 0);
    EXPECT_EQ (s->GetBar (3)->GetBarClocks(), 31 * 240);
}

// The two notes of a tremolo alternate at the value of all its strokes, the file's marks and
// beams together, over the time the pair takes, the last stroke the second note's; chords
// alternate as chords, and a pair whose strokes are all beams (no marks) alternates too. The
// 2:1 the file writes for the half value is the tremolo's: the pair takes the time of one of
// its notes, and the notes after it keep their places.
TEST_F (MusicXMLReadAsWritten, TwoNoteTremolosAlternateTheirNotes)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/two-note-tremolos.musicxml"));
    ASSERT_NE (s, nullptr);
    std::vector<std::pair<int, int>> expected;
    for (int t = 0; t < 960; t += 60) // a half note pair: a beam and two marks, 32nds
        expected.emplace_back (t, t % 120 == 0 ? 69 : 72);
    for (int t = 960; t < 1680; t += 60) // dotted quarter chords: three beams, 32nds
    {
        const bool lower = (t - 960) % 120 == 0;
        expected.emplace_back (t, lower ? 65 : 74);
        expected.emplace_back (t, lower ? 69 : 77);
    }
    expected.emplace_back (1680, 67);
    for (int t = 1920; t < 2880; t += 120) // marks alone, no beam: 16ths
        expected.emplace_back (t, (t - 1920) % 240 == 0 ? 64 : 67);
    expected.emplace_back (2880, 71);
    EXPECT_EQ (Played (*s), expected);
}

// A trill mark read from a file trills as one put on from the palette: from the upper note,
// at the 32nds (60 clocks) a quarter's trill gets, all eight of them, so that it ends on the
// main note and sounds up to the next one.
TEST_F (MusicXMLReadAsWritten, TrillMarkPlaysAsATrill)
{
    auto s = Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/play/trill-mark.musicxml"));
    ASSERT_NE (s, nullptr);
    std::vector<std::pair<int, int>> expected;
    for (int t = 0; t < 480; t += 60)
        expected.emplace_back (t, t % 120 == 0 ? 77 : 76);
    expected.emplace_back (480, 72);
    EXPECT_EQ (Played (*s), expected);
}
