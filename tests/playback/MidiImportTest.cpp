// MIDI files opened as new scores: conductor, tracks, channels, programs, the options dialog.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include "MidiImportFixture.h"
#include "score/CTrkBar.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "libraries/InstrumentTable.h"
#include "TestPaths.h"
#include "SmfEvents.h"
#include "app/Helpers.h"
#include "libraries/CSoundMaps.h"
#include "playback/ExportMidiFile.h"
#include "items/CExpression.h"
#include "items/CTempo.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/TTitleItem.h"

using namespace midi_test;

namespace
{
const Bytes kOneNote { 0x00, 0x90, 60, 80, 0x83, 0x60, 0x80, 60, 0 };
} // namespace

TEST_F (MidiImport, TempoMarksFromMicroseconds)
{
    struct Case
    {
        uint32_t us;
        int tempo;
    };
    // a tempo faster than a mark can show takes the fastest (one or two microseconds a
    // quarter once overflowed the tempo's arithmetic)
    for (const Case c : { Case { 500000, 12000 }, Case { 428571, 14000 }, Case { 2, 30000 }, Case { 1, 30000 } })
    {
        SCOPED_TRACE (c.us);
        int err = -1;
        auto s = Import (File (1, 480, { Tempo (c.us), kOneNote }), &err);
        ASSERT_EQ (err, 0);
        EXPECT_EQ (s->GetBar (0)->GetQuarterTempo(), c.tempo);
        CScoreItem* it = nullptr;
        ASSERT_TRUE (s->GetBar (0)->GetNextItem (it, TEMPO_OBJ));
        EXPECT_EQ (static_cast<CTempo*> (it)->GetQuarterTempo(), c.tempo);
    }
}

TEST_F (MidiImport, OpensAsNewScoreNamedAfterTheFile)
{
    int err = -1;
    auto s = Import (File (1, 480, { Tempo (500000), kOneNote }), &err);
    ASSERT_EQ (err, 0);
    EXPECT_EQ (m_dialogs, 1);
    EXPECT_EQ (s->GetName(), "test");
    TTitleItem title;
    s->GetTitleItem (0, &title);
    EXPECT_EQ (TTitleItem::GetLine (title, 0), "test");
    EXPECT_EQ (s->GetViewFitType(), 2);
    EXPECT_EQ (Heads (*s, 0), (std::vector<std::array<int, 4>> { { 0, 0, 60, 480 } }));
}

TEST_F (MidiImport, FormatZeroChannelsBecomeTracksWithTheirOwnVolume)
{
    // piano on channel 1 (volume 100), drums on channel 10 (volume 70), two drum sounds
    const Bytes t { 0x00, 0xb9, 7, 70, 0x00, 0xb0, 7, 100, 0x00, 0x90, 60, 80, 0x00, 0x99, 36, 90, 0x83, 0x60, 0x80, 60, 0,
                    0x00, 0x89, 36, 0, 0x00, 0x99, 38, 90, 0x83, 0x60, 0x89, 38, 0 };
    int err = -1;
    auto s = Import (File (0, 480, { t }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 2);
    EXPECT_EQ (s->GetTrack (1)->m_trackType, 3);
    EXPECT_EQ (s->GetTrack (1)->GetName (true), "Drums");
    EXPECT_EQ (s->GetTrack (0)->m_voices[0].volume, 100);
    EXPECT_EQ (s->GetTrack (1)->m_voices[0].volume, 70); // its own channel, not MIDI channel 2
    EXPECT_EQ (s->GetTrack (0)->m_voices[0].channel, 0);
    EXPECT_EQ (s->GetTrack (1)->m_voices[0].channel, 9);
}

TEST_F (MidiImport, ProgramChangeAfterTheFirstNoteBecomesAnExpression)
{
    const Bytes t { 0x00, 0xc0, 48, 0x00, 0x90, 60, 80, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xc0, 45, 0x00, 0x90, 62, 80, 0x83, 0x60, 0x80, 62, 0 };
    int err = -1;
    auto s = Import (File (1, 480, { {}, t }), &err);
    ASSERT_EQ (err, 0);
    EXPECT_EQ (s->GetTrack (0)->GetProgram (0), 48);
    EXPECT_EQ (CountItems (*s, 0, EXPRESSION_OBJ), 1);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 0)->GetNextItem (it, EXPRESSION_OBJ));
    auto* x = static_cast<CExpression*> (it);
    EXPECT_EQ (x->m_playback.prgChg, 46);
    EXPECT_EQ (x->GetText(), "pizz");
    EXPECT_EQ (x->GetClock(), 480);
}

TEST_F (MidiImport, NoteOnAndOffOnOneTickMakeNoNote)
{
    const Bytes t { 0x00, 0x90, 60, 80, 0x00, 0x80, 60, 0, 0x00, 0x90, 64, 80, 0x83, 0x60, 0x80, 64, 0 };
    int err = -1;
    auto s = Import (File (1, 480, { {}, t }), &err);
    ASSERT_EQ (err, 0);
    const auto heads = Heads (*s, 0);
    ASSERT_EQ (heads.size(), 1u);
    EXPECT_EQ (heads[0][2], 64);
}

TEST_F (MidiImport, UncheckingEveryTrackStillImportsTheFirst)
{
    m_edit = [] (TImportInfo& info) {
        for (int i = 0; i < info.slotCount; ++i)
            info.slots[i].import = 0;
    };
    const Bytes a { 0x00, 0xff, 0x03, 0x01, 'A', 0x00, 0x90, 60, 80, 0x83, 0x60, 0x80, 60, 0 };
    const Bytes b { 0x00, 0xff, 0x03, 0x01, 'B', 0x00, 0x90, 67, 80, 0x83, 0x60, 0x80, 67, 0 };
    int err = -1;
    auto s = Import (File (1, 480, { {}, a, b }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 1);
    EXPECT_EQ (s->GetTrack (0)->GetName (true), "A");
}

// Names written as UTF-8 read as such; bytes that are not UTF-8 read one character each.
TEST_F (MidiImport, TrackNamesInUtf8KeepTheirFlats)
{
    const juce::String flat = juce::String::fromUTF8 ("Clarinet in E\xe2\x99\xad");
    Bytes a { 0x00, 0xff, 0x03, (uint8_t) flat.getNumBytesAsUTF8() };
    for (const char* c = flat.toRawUTF8(); *c != 0; ++c)
        a.push_back ((uint8_t) *c);
    midi_test::Append (a, { 0x00, 0x90, 60, 80, 0x83, 0x60, 0x80, 60, 0 });
    const Bytes b { 0x00, 0xff, 0x03, 0x04, 'C', 'a', 'f', 0xe9, 0x00, 0x91, 67, 80, 0x83, 0x60, 0x81, 67, 0 };
    int err = -1;
    auto s = Import (File (1, 480, { {}, a, b }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 2);
    EXPECT_EQ (s->GetTrack (0)->GetName (true), flat);
    EXPECT_EQ (s->GetTrack (1)->GetName (true), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
}

// A piano part of bass notes is split onto a grand staff whose lower staff is in the bass clef:
// the notes stand on it with at most two ledger lines and without accidentals of their own.
TEST_F (MidiImport, BassNotesOfAPianoPartStandInTheBassClef)
{
    Bytes piano { 0x00, 0xff, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o', 0x00, 0xc0, 0 };
    const std::vector<uint8_t> pitches { 48, 43, 52, 55, 41, 48, 43, 36 };
    for (const uint8_t pitch : pitches)
        midi_test::Append (piano, { 0x00, 0x90, pitch, 80, 0x83, 0x60, 0x80, pitch, 0 });
    int err = -1;
    auto s = Import (File (1, 480, { {}, piano }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 1);
    CTrack* t = s->GetTrack (0);
    // it plays on one side of middle C only: one staff, in the bass clef
    ASSERT_EQ (t->GetNumStaves(), 1);
    ASSERT_GE (s->GetLineCount(), 1);
    for (int l = 0; l < s->GetLineCount(); ++l)
        EXPECT_EQ (s->GetLine (l)->GetStaff (0)->GetClef (0), 1) << "system " << l;
    std::vector<int> positions;
    juce::String where;

    for (int b = 0; b < s->GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, b)->GetNextAnyNote (it);)
        {
            auto* n = static_cast<CRawNote*> (it);
            for (int h = 0; h < n->m_numParts; ++h)
            {
                const CHead* head = n->GetHead (h);
                positions.push_back (head->sPos);
                where << " " << (int) head->pitch << "@" << (int) head->sPos << "/" << head->GetStaff() << (head->ShowsAccidental() ? "acc" : "");
                EXPECT_EQ (head->GetStaff(), 0) << where;
                EXPECT_FALSE (head->ShowsAccidental()) << where;
            }
        }
    ASSERT_EQ (positions.size(), pitches.size()) << where;
    for (const int p : positions)
        EXPECT_GE (p, -4 - 4) << "more than two ledger lines below:" << where; // the bottom line is -4
}

TEST_F (MidiImport, CancelledDialogImportsNothing)
{
    m_script.reset(); // the old script's end clears whatever is installed
    m_script = std::make_unique<CScopedModalScript> ([] (const TModalRequest&) { return TModalAnswer {}; });
    int err = -1;
    Import (File (1, 480, { {}, kOneNote }), &err);
    EXPECT_EQ (err, 1);
}

TEST_F (MidiImport, ConductorMetersKeysAndTitle)
{
    const Bytes c { 0x00, 0xff, 0x03, 0x04, 'S', 'o', 'n', 'g', 0x00, 0xff, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,
                    0x00, 0xff, 0x59, 0x02, 0x02, 0x00, 0x8b, 0x20, 0xff, 0x59, 0x02, 0xfd, 0x00 };
    Bytes t { 0x00, 0xff, 0x59, 0x02, 0x02, 0x00 };
    for (int i = 0; i < 6; ++i)
        Append (t, { 0x00, 0x90, (uint8_t) (60 + i), 80, 0x83, 0x60, 0x80, (uint8_t) (60 + i), 0 });
    int err = -1;
    auto s = Import (File (1, 480, { c, t }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_GE (s->GetNumBars(), 2);
    EXPECT_EQ (s->GetBar (0)->m_meter.topNum, 3);
    EXPECT_EQ (s->GetBar (1)->m_meter.topNum, 3);
    TTitleItem title;
    s->GetTitleItem (0, &title);
    EXPECT_EQ (TTitleItem::GetLine (title, 0), "Song");
    EXPECT_EQ (s->GetTrack (0)->m_key, 9);
    // the key change at bar 2 (tick 1440) in the conductor
    int keys = CountItems (*s, 0, KEYSIG_OBJ);
    EXPECT_GE (keys, 1);
}

TEST_F (MidiImport, DamagedFilesOpenOrFailCleanly)
{
    const Bytes good = File (1, 480, { Tempo (500000), kOneNote });
    for (size_t n = 1; n < good.size(); n += 3) // an empty file is no file at all
    {
        SCOPED_TRACE (n);
        int err = -1;
        auto s = Import (Bytes (good.begin(), good.begin() + (long) n), &err);
        if (n < 14) // inside the header: no file to read
        {
            EXPECT_EQ (err, 3);
            continue;
        }
        ASSERT_TRUE (err == 0 || err == 3) << err;
        if (err != 0)
            continue;
        // what was read is the file's start: its one note, whole or not yet
        ASSERT_GE (s->GetNumBars(), 1);
        ASSERT_GE (s->GetNumTracks(), 1);
        const auto heads = Heads (*s, 0);
        ASSERT_LE (heads.size(), 1u);
        if (! heads.empty())
        {
            EXPECT_EQ (heads[0][0], 0);
            EXPECT_EQ (heads[0][1], 0);
            EXPECT_EQ (heads[0][2], 60);
        }
    }
    const Bytes hugeDelta { 0xff, 0xff, 0xff, 0x7f, 0x90, 60, 64, 0x10, 0x80, 60, 0 };
    int err = -1;
    auto s = Import (File (1, 480, { {}, hugeDelta }), &err);
    EXPECT_EQ (err, 0);
    EXPECT_LE (s->GetNumBars(), 65); // events past the bars the pre-scan found are not followed

    // files found by fuzzing: notes running past the measures made so far (appending measures
    // moves them, and the import once kept reading the old place); a note thousands of measures
    // on (once appended one measure at a time, the whole score formatted each time); 200 tracks
    // of one note each, of which 128 are taken (once notated with every measure's chart rebuilt
    // for each track: a fuzzing time-out), the note of the 118th ending thousands of measures on
    struct Finding
    {
        const char* name;
        int tracks;    // -1: the file may be refused (3) or open with any number
        int noNoteTrack; // the one track without a note, or -1
    };
    for (const Finding f : { Finding { "midi-bars-appended.mid", -1, -1 }, Finding { "midi-far-note.mid", -1, -1 },
                             // a key signature, then a note thousands of measures on (the measures
                             // made at once moved the track bar the import was writing to); a
                             // repeated key signature beside a marker (deleting it moved the items
                             // the recalculation was walking)
                             Finding { "midi-keysig-far-event-uaf.mid", -1, -1 },
                             Finding { "midi-keysig-marker-deleted-keysig-read.mid", -1, -1 },
                             Finding { "midi-129-one-note-tracks.mid", 128, 117 } })
    {
        SCOPED_TRACE (f.name);
        juce::MemoryBlock found;
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (f.name).loadFileAsData (found));
        const auto* p = static_cast<const uint8_t*> (found.getData());
        err = -1;
        s = Import (Bytes (p, p + found.getSize()), &err);
        if (f.tracks < 0)
        {
            ASSERT_TRUE (err == 0 || err == 3) << err;
            // an opened score lays out and draws
            if (err == 0)
            {
                EXPECT_GE (s->GetNumBars(), 1);
                EXPECT_GE (s->GetNumTracks(), 1);
                EXPECT_GE (s->GetPageCount(), 1);
            }
            continue;
        }
        ASSERT_EQ (err, 0);
        ASSERT_EQ (s->GetNumTracks(), f.tracks);
        for (int t = 0; t < f.tracks; ++t)
            EXPECT_EQ (Heads (*s, t).size(), t == f.noNoteTrack ? 0u : 1u) << "track " << t;
    }
}

// The clef of a staff comes from its track's instrument and range: a cello line reads in the
// bass clef, a violin line above it in the treble clef.
// Each track's picture comes from its name, else from its program; the drum channel's from its
// highest drum sound.
TEST_F (MidiImport, TracksTakeTheInstrumentPictureOfTheirNameOrProgram)
{
    Bytes cello { 0x00, 0xff, 0x03, 0x06, 'C', 'e', 'l', 'l', 'o', 's', 0x00, 0xc0, 0 };
    Bytes other { 0x00, 0xff, 0x03, 0x03, 'Z', 'z', 'z', 0x00, 0xc1, 42 };
    Bytes drums { 0x00, 0xff, 0x03, 0x03, 'K', 'i', 't' };
    midi_test::Append (cello, { 0x00, 0x90, 48, 80, 0x83, 0x60, 0x80, 48, 0 });
    midi_test::Append (other, { 0x00, 0x91, 48, 80, 0x83, 0x60, 0x81, 48, 0 });
    midi_test::Append (drums, { 0x00, 0x99, 36, 80, 0x83, 0x60, 0x89, 36, 0, 0x00, 0x99, 38, 80, 0x83, 0x60, 0x89, 38, 0 });
    int err = -1;
    auto s = Import (File (1, 480, { {}, cello, other, drums }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 3);
    EXPECT_EQ (s->GetTrack (0)->m_imageIndex, 42) << "the name, its plural ending dropped, over program 0";
    EXPECT_EQ (s->GetTrack (1)->m_imageIndex, 42) << "no name matches: program 42";
    EXPECT_EQ (s->GetTrack (2)->m_imageIndex, 142) << "no name matches: drum key 38";
    EXPECT_EQ (GetInstrumentName (142), "Snare Drum");
}

TEST_F (MidiImport, ACelloTrackGetsTheBassClefAndAViolinTrackTheTreble)
{
    Bytes cello { 0x00, 0xff, 0x03, 0x05, 'C', 'e', 'l', 'l', 'o', 0x00, 0xc0, 42 };
    Bytes violin { 0x00, 0xff, 0x03, 0x06, 'V', 'i', 'o', 'l', 'i', 'n', 0x00, 0xc1, 40 };
    for (const uint8_t pitch : { 36, 43, 48, 52, 55 })
        midi_test::Append (cello, { 0x00, 0x90, pitch, 80, 0x83, 0x60, 0x80, pitch, 0 });
    for (const uint8_t pitch : { 67, 72, 76, 79, 84 })
        midi_test::Append (violin, { 0x00, 0x91, pitch, 80, 0x83, 0x60, 0x81, pitch, 0 });
    int err = -1;
    auto s = Import (File (1, 480, { {}, cello, violin }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 2);
    EXPECT_EQ (s->GetTrack (0)->GetName (true), "Cello");
    EXPECT_EQ (s->GetTrack (0)->GetClef(), 1);
    EXPECT_EQ (s->GetTrack (1)->GetClef(), 0);
    // and so do their staves in every system, as the page draws them
    ASSERT_GE (s->GetLineCount(), 1);
    for (int l = 0; l < s->GetLineCount(); ++l)
    {
        EXPECT_EQ (s->GetLine (l)->GetStaff (0)->GetClef (0), 1) << l;
        EXPECT_EQ (s->GetLine (l)->GetStaff (1)->GetClef (0), 0) << l;
    }
}

// "Hide Empty Staves": a track silent in a system loses its staff there; unticked, every
// system keeps every staff.
TEST_F (MidiImport, HideEmptyStavesHidesTheStavesOfSilentSystems)
{
    Bytes a { 0x00, 0xff, 0x03, 0x01, 'A' };
    for (int bar = 0; bar < 24; ++bar)
        midi_test::Append (a, { 0x00, 0x90, 60, 80, 0x8f, 0x00, 0x80, 60, 0 });
    const Bytes b { 0x00, 0xff, 0x03, 0x01, 'B', 0x00, 0x91, 67, 80, 0x8f, 0x00, 0x81, 67, 0 };
    for (const bool hide : { false, true })
    {
        SCOPED_TRACE (hide);
        m_edit = [hide] (TImportInfo& info) { info.hideEmptyStaves = hide; };
        int err = -1;
        auto s = Import (File (1, 480, { {}, a, b }), &err);
        ASSERT_EQ (err, 0);
        ASSERT_EQ (s->GetNumTracks(), 2);
        ASSERT_GE (s->GetLineCount(), 2);
        EXPECT_TRUE (s->GetLine (0)->IsStaffVisible (0));
        EXPECT_TRUE (s->GetLine (0)->IsStaffVisible (1));
        for (int l = 1; l < s->GetLineCount(); ++l)
        {
            EXPECT_TRUE (s->GetLine (l)->IsStaffVisible (0));
            EXPECT_EQ (s->GetLine (l)->IsStaffVisible (1), ! hide);
        }
    }
}

// Neighbouring tracks of one instrument family share a bracket in every system; a track of
// another family and a family of one track get none.
TEST_F (MidiImport, TracksOfOneFamilyAreBracketed)
{
    const auto track = [] (uint8_t program, uint8_t channel) {
        return Bytes { 0x00, (uint8_t) (0xc0 | channel), program, 0x00, (uint8_t) (0x90 | channel), 60, 80,
                       0x83, 0x60, (uint8_t) (0x80 | channel), 60, 0 };
    };
    int err = -1;
    auto s = Import (File (1, 480, { {}, track (40, 0), track (42, 1), track (0, 2) }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 3);
    ASSERT_GE (s->GetLineCount(), 1);
    for (int l = 0; l < s->GetLineCount(); ++l)
    {
        const CLine& line = *s->GetLine (l);
        EXPECT_EQ (line.GetStaff (0)->m_brackets[0].type, 2);
        EXPECT_EQ (line.GetStaff (0)->m_brackets[0].staffSpan, 1);
        EXPECT_EQ (line.GetStaff (2)->m_brackets[0].type, 0);
    }
}

// With the General MIDI instruments installed, a guitar track takes its instrument's octave and
// a clarinet its transposition, and both still play the file's pitches; the guitar is written
// an octave above them, as guitars are.
TEST_F (MidiImport, GuitarAndClarinetPlayThePitchesOfTheFile)
{
    CSoundMaps::InstallShippedDocuments();
    gSoundMaps.LoadInstrumentDefinitions();
    const std::unique_ptr<void, void (*) (void*)> unload (this, [] (void*) {
        GetSoundMapsFolder().deleteRecursively();
        gSoundMaps.LoadInstrumentDefinitions();
    });
    const auto track = [] (const char* name, uint8_t program, uint8_t channel, const std::vector<int>& keys) {
        Bytes b { 0x00, 0xff, 0x03, (uint8_t) std::strlen (name) };
        b.insert (b.end(), name, name + std::strlen (name));
        midi_test::Append (b, { 0x00, (uint8_t) (0xc0 | channel), program });
        for (const int k : keys)
        {
            const auto key = (uint8_t) k;
            midi_test::Append (b, { 0x00, (uint8_t) (0x90 | channel), key, 80, 0x83, 0x60, (uint8_t) (0x80 | channel), key, 0 });
        }
        return b;
    };
    const std::vector<int> guitar { 52, 59, 64, 67 }, clarinet { 62, 65, 69, 74 };
    int err = -1;
    auto s = Import (File (1, 480, { {}, track ("Lead", 25, 0, guitar), track ("Clar", 71, 1, clarinet) }), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 2);
    const CTrack& g = *s->GetTrack (0);
    const CTrack& c = *s->GetTrack (1);
    EXPECT_EQ (g.GetName (true), "Lead") << "the track's own name over the instrument's";
    EXPECT_EQ (g.GetVoicePitch (0), -12);
    EXPECT_EQ (g.m_transposeSteps, 12);
    EXPECT_EQ (c.m_transposeSteps, 2);
    EXPECT_EQ (c.GetAbbr (true), "Cl.");
    // the file's channels and programs stay
    EXPECT_EQ ((int) g.m_voices[0].channel, 0);
    EXPECT_EQ ((int) c.m_voices[0].channel, 1);
    EXPECT_EQ (g.GetProgram (0), 25);
    EXPECT_EQ (c.GetProgram (0), 71);

    const auto written = [&s] (int t) {
        std::vector<int> keys;
        for (const auto& h : Heads (*s, t))
            keys.push_back (h[2]);
        return keys;
    };
    EXPECT_EQ (written (0), (std::vector<int> { 64, 71, 76, 79 }));
    EXPECT_EQ (written (1), clarinet);

    ASSERT_TRUE (ExportMidiFile (s.get(), m_dir.getChildFile ("out.mid")));
    const auto played = smf_test::Read (m_dir.getChildFile ("out.mid"));
    ASSERT_TRUE (played.ok);
    std::map<int, std::vector<int>> byTrack;
    for (const auto& n : played.Sorted())
        byTrack[n.track].push_back (n.key);
    ASSERT_EQ (byTrack.size(), 2u);
    EXPECT_EQ (byTrack.begin()->second, guitar);
    EXPECT_EQ (byTrack.rbegin()->second, clarinet);
}
