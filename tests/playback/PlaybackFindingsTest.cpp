// Small files that played or exported wrongly, each taken the way the measuring tools take it:
// opened through the score opener (musicxml_convert, midi_import), saved as a document, opened
// again and exported as a MIDI file (midi_export) or as audio (export_audio); the exported
// events are read back by a reader of the test's own.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <set>
#include <map>
#include "MidiImportFixture.h"
#include "SmfEvents.h"
#include "../audio/AudioTestSupport.h"
#include "../../bench/ExportTool.h"
#include "items/CDynamic.h"
#include "items/CHairpin.h"
#include "libraries/CSoundMaps.h"
#include "playback/ExportMidiFile.h"
#include "score/CTrack.h"

namespace
{
// The path is put together from a compile-time fixtures folder, so these tests find their files
// whatever folder they are run from. A missing file is not noticed here; it shows up as a failed
// open in Converted.
juce::File Finding (const char* name)
{
    return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("playback").getChildFile ("findings").getChildFile (name);
}

// Keeps the order it is given, so callers that compare with a written sequence pass Sorted()
// notes, which run by start tick.
std::vector<int> Velocities (const std::vector<smf_test::TNote>& notes)
{
    std::vector<int> v;
    for (const auto& n : notes)
        v.push_back (n.velocity);
    return v;
}

// The file's tempo changes: (tick, beats a minute) each.
void ExpectTempos (const smf_test::TFile& f, const std::vector<std::pair<int, double>>& expected)
{
    // The count is fatal because the loop indexes f.tempos by the expected size. It also rejects
    // extra events: a bar that repeats or resets the tempo makes the list longer, even if the
    // expected changes are all there. A failure here returns from this helper only, and the
    // calling test goes on.
    ASSERT_EQ (f.tempos.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (f.tempos[i].tick, expected[i].first) << "tempo " << i;
        EXPECT_NEAR (f.tempos[i].Bpm(), expected[i].second, 0.01) << "tempo " << i;
    }
}

// The helpers stack up: ExportedXml writes its text to a file, the file overload of Exported takes
// it through Converted, and the score overload writes and reads back the MIDI file. A test that
// also needs the score itself calls Converted and then the score overload. The static helpers only
// build MusicXML text, so a test can change a measure with replace() before it is written.
class PlaybackFindings : public MidiImport
{
protected:
    // The document the converting tool would save, opened again.
    std::unique_ptr<CScore> Converted (const juce::File& in)
    {
        // Starts at a value that is not success, so an opener that never sets the code is seen as
        // a failure.
        int err = -1;
        juce::File doc = in;
        // A document of the program's own skips the first round and is opened once. Anything else
        // is opened, saved and opened again, so what gets exported has survived saving, not only
        // importing.
        if (! in.hasFileExtension ("kstx"))
        {
            auto s = Open (in, &err);
            // These checks are the non-fatal kind because a fatal one needs a function returning
            // void. The failure is recorded here and null is returned, so callers that use the
            // score must test for null first.
            EXPECT_EQ (err, 0) << in.getFileName();
            if (s == nullptr || err != 0)
                return nullptr;
            // The name comes from the input's stem, so two inputs with the same stem in one test
            // write to the same document.
            doc = m_dir.getChildFile (in.getFileNameWithoutExtension() + ".kstx");
            EXPECT_EQ (s->SaveDocument (doc.getFullPathName()), 0);
        }
        auto s = Open (doc, &err);
        EXPECT_EQ (err, 0) << doc.getFileName();
        // A score that came with an error code is dropped, so a caller never works on a
        // half-opened one.
        return err == 0 ? std::move (s) : nullptr;
    }
    smf_test::TFile Exported (CScore& s)
    {
        // Each export in a test uses this one name. The events are read back before the function
        // returns, so a later export replaces the file but not an earlier result.
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        auto f = smf_test::Read (out);
        EXPECT_TRUE (f.ok);
        // The tick numbers in the tests rest on this division: a quarter is 480 ticks, an eighth
        // 240 and a 4/4 bar 1920.
        EXPECT_EQ (f.division, 480);
        return f;
    }
    smf_test::TFile Exported (const juce::File& in)
    {
        auto s = Converted (in);
        // A failed conversion gives an empty result instead of a crash. The failure is already
        // recorded by then, and the caller's checks on counts or contents fail as well.
        return s != nullptr ? Exported (*s) : smf_test::TFile {};
    }
    smf_test::TFile ExportedXml (const juce::String& name, const juce::String& xml) { return Exported (Write (name, xml)); }

    // A part of one staff: divisions 4, 4/4, treble clef, then the measures.
    static juce::String Part (const juce::String& measures, int divisions = 4, const juce::String& partList = {})
    {
        // ATTR in the measures' text stands for the usual attributes and is replaced wherever it
        // occurs; a measure needing another clef or time writes its own attributes instead.
        // Durations count in divisions of a quarter, so with the default 4 a quarter is 4 and a
        // whole note 16, while with 15 a quarter is 15.
        return "<?xml version=\"1.0\"?>\n<score-partwise><part-list>"
               + (partList.isNotEmpty() ? partList : juce::String ("<score-part id=\"P1\"><part-name>One</part-name></score-part>"))
               + "</part-list><part id=\"P1\">" + measures.replace ("ATTR", "<attributes><divisions>" + juce::String (divisions)
                                                                     + "</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                                                                       "<clef><sign>G</sign><line>2</line></clef></attributes>")
               + "</part></score-partwise>";
    }
    static juce::String Measure (int number, const juce::String& body) { return "<measure number=\"" + juce::String (number) + "\">" + body + "</measure>"; }
    static juce::String Dyn (const char* mark) { return juce::String ("<direction placement=\"below\"><direction-type><dynamics><") + mark + "/></dynamics></direction-type></direction>"; }
    static juce::String Wedge (const char* type) { return juce::String ("<direction><direction-type><wedge type=\"") + type + "\"/></direction-type></direction>"; }
    static juce::String C5 (int duration, const char* type, const juce::String& extra = {}) { return N ("C", 5, duration, type, extra); }
    // A note of voice 1; extra follows its type, head goes before its pitch.
    static juce::String N (const char* step, int octave, int duration, const char* type, const juce::String& extra = {}, const juce::String& head = {},
                           const char* attributes = "")
    {
        // MusicXML fixes the order of a note's children, so extra must itself be in order: dots,
        // then the time modification, then notations. That is why callers write Tuplet before
        // Tremolo when a note has both.
        return juce::String ("<note") + attributes + ">" + head + "<pitch><step>" + step + "</step><octave>" + juce::String (octave)
               + "</octave></pitch><duration>" + juce::String (duration) + "</duration><voice>1</voice><type>" + type + "</type>" + extra + "</note>";
    }
    static juce::String Tuplet (int actual, int normal)
    {
        // The note's duration must already be the shortened one: with 12 divisions a triplet
        // quarter is written as 12 * 2 / 3 = 8, and this element only says why.
        return "<time-modification><actual-notes>" + juce::String (actual) + "</actual-notes><normal-notes>" + juce::String (normal)
               + "</normal-notes></time-modification>";
    }
    static juce::String Tremolo (int strokes)
    {
        return "<notations><ornaments><tremolo type=\"single\">" + juce::String (strokes) + "</tremolo></ornaments></notations>";
    }
    // A tied note: type "start" or "stop", in the given voice, with an alter.
    static juce::String Tied (const char* step, int alter, int octave, int duration, const char* type, const char* tie, int voice)
    {
        // MusicXML keeps the sounding tie and the drawn one apart, so both are written. A note
        // gets one type only, so a chain here is a start followed by a stop.
        return juce::String ("<note><pitch><step>") + step + "</step><alter>" + juce::String (alter) + "</alter><octave>" + juce::String (octave)
               + "</octave></pitch><duration>" + juce::String (duration) + "</duration><tie type=\"" + tie + "\"/><voice>" + juce::String (voice)
               + "</voice><type>" + type + "</type><notations><tied type=\"" + tie + "\"/></notations></note>";
    }
    // (start tick, key, length) of every exported note, by start and key.
    static std::vector<std::array<int, 3>> Played (const smf_test::TFile& f)
    {
        // Rows compare as whole arrays, so a wrong start, key or length, a missing note and an
        // extra one each fail the same comparison.
        std::vector<std::array<int, 3>> out;
        for (const auto& n : f.Sorted())
            out.push_back ({ (int) n.on, n.key, (int) (n.off - n.on) });
        return out;
    }
};
} // namespace

// ---- the findings' files

TEST_F (PlaybackFindings, MarkedDynamicsPlayThroughTheTracksTable)
{
    // The two files must give the same velocities, whether or not the marks come with sound values
    // of their own.
    for (const char* name : { "dyn_pp_p_f_ff.xml", "dyn_sound_pp_p_f_ff.xml" })
    {
        SCOPED_TRACE (name);
        auto s = Converted (Finding (name));
        ASSERT_NE (s, nullptr);
        const auto f = Exported (*s);
        const auto notes = f.Sorted();
        ASSERT_EQ (notes.size(), 4u);
        // The expected values are read from the opened track, so the test follows the table and
        // not fixed velocities. Entries 2, 3, 6 and 7 belong to pp, p, f and ff.
        const int* table = s->GetTrack (0)->m_dynamics;
        // pp, p, f, ff
        EXPECT_EQ (Velocities (notes), (std::vector<int> { table[2], table[3], table[6], table[7] }));
        // Covers entries 2 to 7. Equal neighbours would pass, so this shows only that the table
        // never falls.
        EXPECT_TRUE (std::is_sorted (table + 2, table + 8));
        // Controller 7 is the channel volume. A value of 0 would silence the track although its
        // note velocities are right, which the comparison above can't show.
        for (const auto& m : f.Messages (0xb0))
            EXPECT_FALSE (m.data1 == 7 && m.data2 == 0) << "a volume of 0 at " << m.tick;
    }
}

TEST_F (PlaybackFindings, MarkedDynamicsGetLouderInTheExportedAudio)
{
    auto s = Converted (Finding ("dyn_pp_p_f_ff.xml"));
    ASSERT_NE (s, nullptr);
    // The global engine pointer is kept here and put back after the test's engine is destroyed,
    // but before the first check that can leave the test. A failed export therefore leaves the
    // global as it was.
    CAudioEngine* saved = gAudioEngine;
    auto engine = std::make_unique<CAudioEngine>();
    const juce::File wav = m_dir.getChildFile ("dynamics.wav");
    TExportOptions o;
    o.tailSeconds = 0.2;
    const auto r = ExportScore (*engine, *s, wav, o);
    engine.reset();
    gAudioEngine = saved;
    ASSERT_TRUE (r.ok) << r.error;
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (audiotest::ReadAudioFile (wav, b, rate, channels));
    // a whole note a bar at 120: each note's first half second
    const int bar = (int) (2.0 * rate);
    ASSERT_GE (b.getNumSamples(), 4 * bar);
    std::vector<double> level;
    // A bar is 2 seconds, so the window starts 0.1 seconds into each note and lasts 0.5 seconds.
    // At 44100 samples a second that is 22050 samples from sample 4410 of the bar, which leaves
    // out the attack and whatever still rings from the note before.
    for (int n = 0; n < 4; ++n)
        level.push_back (audiotest::Rms (b, 0, n * bar + bar / 20, bar / 4));
    ASSERT_EQ (level.size(), 4u);
    EXPECT_GT (level[0], 1e-4) << "pp is heard";
    // Each note must be at least 5 percent louder than the one before, so a small difference
    // between two equally loud notes does not pass as a step.
    for (int n = 1; n < 4; ++n)
        EXPECT_GT (level[(size_t) n], level[(size_t) n - 1] * 1.05) << "note " << n;
}

TEST_F (PlaybackFindings, AWedgeWithoutAMarkStartsFromTheLevelInForce)
{
    const auto notes = Exported (Finding ("hairpins_only.xml")).Sorted();
    // The four groups described below make 24 notes. The last four follow the diminuendo and are
    // held by the falling check, which runs to the end of the list.
    ASSERT_EQ (notes.size(), 28u);
    // four quarters before the crescendo, eight under it, four after, eight under the diminuendo
    const auto v = Velocities (notes);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (v[(size_t) i], 80);
    EXPECT_GE (v[4], 80) << "the crescendo starts where the notes before it stood";
    // Covers the notes before, under and after the crescendo in one go, so a level that drops back
    // once the wedge ends fails here. Equal neighbours are allowed, hence the separate check that
    // the last is louder than the first under the wedge.
    EXPECT_TRUE (std::is_sorted (v.begin(), v.begin() + 16));
    EXPECT_GT (v[15], v[4]);
    EXPECT_EQ (v[16], v[15]) << "the diminuendo starts from the crescendo's end";
    EXPECT_TRUE (std::is_sorted (v.begin() + 16, v.end(), std::greater<int>()));
    EXPECT_LT (v.back(), v[16]);
}

// Tick 3840 is two 4/4 bars of 1920, the start of bar 3. A bar without a mark that fell back to
// some default tempo would add an event, and the exact count would fail.
TEST_F (PlaybackFindings, BarsWithoutAMarkKeepTheTempoInForce)
{
    // 120 from bar 3 on
    ExpectTempos (Exported (Finding ("tempo_60_120.xml")), { { 0, 60.0 }, { 3840, 120.0 } });
}

TEST_F (PlaybackFindings, AMidBarTempoChangeKeepsItsBeat)
{
    auto s = Converted (Finding ("midbar_tempo_bar2.mid"));
    ASSERT_NE (s, nullptr);
    // The count covers both openings made by Converted, that of the MIDI file and that of the
    // saved document.
    EXPECT_EQ (m_dialogs, 1);
    // the second bar starts at the first tempo: the change is inside it
    EXPECT_NEAR (s->GetBar (1)->GetQuarterTempo(), 12000, 1);
    // Tick 2400 is 1920 + 480, the second beat of bar 2. A change moved to the barline would come
    // at 1920 or 3840.
    ExpectTempos (Exported (*s), { { 0, 120.0 }, { 2400, 60.0 } });
}

TEST_F (PlaybackFindings, ATempoLineExportsItsStepsAtTheirTimes)
{
    const auto f = Exported (Finding ("tempo_line_accel_fixture.kstx"));
    // A step whose time came out before the previous event's could be written as a huge delta. 480
    // * 64 = 30720 ticks is 64 quarters, so such a value stands out at once.
    EXPECT_LT (f.largestDelta, 480 * 64) << "no delta beyond the score";
    ASSERT_GE (f.tempos.size(), 10u);
    // the accelerando: 80 to 120 in steps, each later than the one before
    const auto first = std::find_if (f.tempos.begin(), f.tempos.end(), [] (const auto& t) { return std::abs (t.Bpm() - 80.0) < 0.01; });
    ASSERT_NE (first, f.tempos.end());
    for (auto t = first + 1; t != f.tempos.end(); ++t)
    {
        EXPECT_GT (t->tick, (t - 1)->tick);
        EXPECT_GT (t->Bpm(), (t - 1)->Bpm());
        // No step is further than an eighth from the one before, so a line exported as a few
        // coarse jumps fails even if its tempos rise.
        EXPECT_LE (t->tick - (t - 1)->tick, 240);
    }
    EXPECT_NEAR (f.tempos.back().Bpm(), 120.0, 0.01);
    const auto notes = f.Sorted();
    ASSERT_FALSE (notes.empty());
    EXPECT_LT (notes.back().off, 480 * 64);
}

TEST_F (PlaybackFindings, TransposeCountsItsOctaveChange)
{
    const auto f = Exported (Finding ("transpose_octave_change.xml"));
    ASSERT_EQ (f.notes.size(), 3u);
    // The keys are compared sorted because the notes belong to different parts and their order is
    // not what is tested. Worked out: 64 - 12 = 52 for the guitar, 72 + 12 = 84 for the piccolo,
    // and 72 - 3 - 24 = 45 for the last part.
    std::vector<int> keys;
    for (const auto& n : f.notes)
        keys.push_back (n.key);
    std::sort (keys.begin(), keys.end());
    // guitar E4 an octave down, piccolo C5 an octave up, C5 - 3 - 2 octaves
    EXPECT_EQ (keys, (std::vector<int> { 45, 52, 84 }));
}

TEST_F (PlaybackFindings, PartsWithoutAChannelGetTheirOwnWithTheirPrograms)
{
    const auto f = Exported (Finding ("two_programs_alternating.xml"));
    ASSERT_EQ (f.notes.size(), 2u);
    const auto programs = f.Messages (0xc0);
    ASSERT_EQ (programs.size(), 2u);
    for (const auto& p : programs)
    {
        const int track = p.track;
        // Program and note are matched by their MIDI track, so a right program sent on another
        // part's channel is caught.
        const auto note = std::find_if (f.notes.begin(), f.notes.end(), [track] (const auto& n) { return n.track == track; });
        ASSERT_NE (note, f.notes.end());
        // The status byte counts channels from 0 and the reader's notes count them from 1: a
        // program sent with 0xC1 belongs to notes on channel 2.
        EXPECT_EQ (note->channel, (p.status & 0x0f) + 1) << "a part's notes on its program's channel";
        // Program numbers in the MIDI message count from 0, so flute, the 74th sound of General
        // MIDI, is 73, and trumpet, the 57th, is 56.
        EXPECT_EQ (p.data1, track == 1 ? 73 : 56); // flute, trumpet
        EXPECT_EQ (note->channel, track); // channels 1 and 2
    }
}

TEST_F (PlaybackFindings, UnpitchedNotesSoundTheirInstrumentsKeys)
{
    const auto f = Exported (Finding ("drums_unpitched.xml"));
    ASSERT_EQ (f.notes.size(), 16u);
    std::set<int> keys;
    for (const auto& n : f.notes)
    {
        EXPECT_EQ (n.channel, 10);
        keys.insert (n.key);
    }
    // In General MIDI these are the bass drum, the snare and the closed hi-hat. A set is used
    // because the 16 notes repeat three keys.
    EXPECT_EQ (keys, (std::set<int> { 36, 38, 42 }));
}

// ---- each fault on a file of its own

TEST_F (PlaybackFindings, FpStrikesLoudThenFallsToP)
{
    // Each mark strikes one note and leaves p behind it. The sfp stands on the last quarter of
    // measure 1, so its fall to p has to carry over the barline to the whole note.
    const auto f = ExportedXml ("fp.xml", Part (Measure (1, "ATTR" + Dyn ("mf") + C5 (4, "quarter") + Dyn ("fp") + C5 (4, "quarter") + C5 (4, "quarter")
                                                             + Dyn ("sfp") + C5 (4, "quarter"))
                                            + Measure (2, C5 (16, "whole"))));
    // the track's mf, fp, p, sfp, p
    EXPECT_EQ (Velocities (f.Sorted()), (std::vector<int> { 80, 110, 60, 110, 60 }));
}

TEST_F (PlaybackFindings, ASoundsDynamicsWithoutAMarkPlaysTheNearestLevel)
{
    // MusicXML gives this value as a percentage of a forte velocity of 90: 40 percent is 36 and
    // 120 percent is 108. The nearest levels of the track are then 40 and 110, which are the
    // velocities played.
    auto s = Converted (Write ("sound.xml", Part (Measure (1, "ATTR<direction><sound dynamics=\"40\"/></direction>" + C5 (8, "half")
                                                                  + "<direction><sound dynamics=\"120\"/></direction>" + C5 (8, "half")))));
    ASSERT_NE (s, nullptr);
    // 36 and 108 of 127: ppp and fff, not shown
    EXPECT_EQ (Velocities (Exported (*s).Sorted()), (std::vector<int> { 40, 110 }));
    const auto dyn = TrackItems<CDynamic> (*s, DYNAMIC_OBJ);
    ASSERT_EQ (dyn.size(), 2u);
    // The sounds still become dynamics in the score, so that saving keeps them, but hidden ones,
    // since the file shows no mark.
    EXPECT_TRUE (dyn[0]->IsHidden() && dyn[1]->IsHidden());
}

TEST_F (PlaybackFindings, ACrescendoRunsFromTheLevelInForceToTheMarkAtItsEnd)
{
    // The wedge starts before the second note, so that note still has the level in force, 80. The
    // third and fourth climb, and the ff at the wedge's stop sets 100 for the whole note.
    const auto f = ExportedXml ("cresc.xml", Part (Measure (1, "ATTR" + C5 (4, "quarter") + Wedge ("crescendo") + C5 (4, "quarter") + C5 (4, "quarter") + C5 (4, "quarter"))
                                               + Measure (2, Wedge ("stop") + Dyn ("ff") + C5 (16, "whole"))));
    const auto v = Velocities (f.Sorted());
    ASSERT_EQ (v.size(), 5u);
    EXPECT_EQ (v[0], 80);
    EXPECT_EQ (v[1], 80);
    EXPECT_LT (v[2], v[3]);
    EXPECT_GT (v[2], 80);
    EXPECT_EQ (v[4], 100);
}

TEST_F (PlaybackFindings, NotesPlayWhereTheFileWritesThem)
{
    // Each case is one file and everything it should play, so a note sounded twice or left out
    // fails as surely as a misplaced one.
    struct TCase
    {
        const char* name;
        juce::String xml;
        std::vector<std::array<int, 3>> played; // start tick, key, length
    };
    // MusicXML writes the sounding pitch even under an octave shift, so C6 and D6 play as 84 and
    // 86 unchanged. If the shift reached past its stop, E5 and F5 would leave 76 and 77.
    const juce::String down = "<direction><direction-type><octave-shift type=\"down\" size=\"8\"/></direction-type></direction>";
    const juce::String stop = "<direction><direction-type><octave-shift type=\"stop\" size=\"8\"/></direction-type></direction>";
    // The second change replaces the first and does not add to it: C5 is 72, then 72 - 2 = 70,
    // then 72 - 3 = 69, not 67.
    const juce::String transposeBy2 = "<attributes><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>";
    const juce::String transposeBy3 = "<attributes><transpose><diatonic>-2</diatonic><chromatic>-3</chromatic></transpose></attributes>";
    // A written duration becomes duration * 480 / divisions ticks. In the nested tuplets a
    // division is 480 / 15 = 32 ticks, so a triplet quarter of 10 lasts 320 and a 16th of 2 lasts
    // 64. The five 16ths fill 5 * 64 = 320, one triplet quarter, and the half note starts at 3 *
    // 320 = 960.
    const std::vector<TCase> cases {
        { "the note after an octave shift's stop sounds as written", Part (Measure (1, "ATTR" + down + N ("C", 6, 4, "quarter") + N ("D", 6, 4, "quarter") + stop
                                                                                        + N ("E", 5, 4, "quarter") + N ("F", 5, 4, "quarter"))),
          { { 0, 84, 480 }, { 480, 86, 480 }, { 960, 76, 480 }, { 1440, 77, 480 } } },
        { "a transposition changed inside the part", Part (Measure (1, "ATTR" + C5 (16, "whole")) + Measure (2, transposeBy2 + C5 (16, "whole"))
                                                           + Measure (3, transposeBy3 + C5 (16, "whole"))),
          { { 0, 72, 1920 }, { 1920, 70, 1920 }, { 3840, 69, 1920 } } },
        { "a pickup plays as long as its notes", Part (Measure (0, "ATTR" + N ("G", 4, 4, "quarter")).replace ("<measure", "<measure implicit=\"yes\"")
                                                       + Measure (1, C5 (16, "whole"))),
          { { 0, 67, 480 }, { 480, 72, 1920 } } },
        { "nested tuplets", Part (Measure (1, "ATTR" + N ("C", 5, 10, "quarter", Tuplet (3, 2)) + N ("D", 5, 2, "16th", Tuplet (15, 8)) + N ("E", 5, 2, "16th", Tuplet (15, 8))
                                                  + N ("F", 5, 2, "16th", Tuplet (15, 8)) + N ("G", 5, 2, "16th", Tuplet (15, 8)) + N ("A", 5, 2, "16th", Tuplet (15, 8))
                                                  + N ("B", 5, 10, "quarter", Tuplet (3, 2)) + N ("C", 6, 30, "half")),
                                  15),
          { { 0, 72, 320 }, { 320, 74, 64 }, { 384, 76, 64 }, { 448, 77, 64 }, { 512, 79, 64 }, { 576, 81, 64 }, { 640, 83, 320 }, { 960, 84, 960 } } },
        { "long and maxima last 16 and 32 quarters",
          Part (Measure (1, "<attributes><divisions>1</divisions><time><beats>32</beats><beat-type>4</beat-type></time></attributes>" + C5 (32, "maxima"))
                    + Measure (2, N ("D", 5, 16, "long") + N ("E", 5, 16, "long")),
                1),
          { { 0, 72, 15360 }, { 15360, 74, 7680 }, { 23040, 76, 7680 } } },
        { "a hidden note sounds and takes its time", Part (Measure (1, "ATTR" + C5 (4, "quarter") + N ("D", 5, 4, "quarter", {}, {}, " print-object=\"no\"")
                                                                           + N ("E", 5, 8, "half"))),
          { { 0, 72, 480 }, { 480, 74, 480 }, { 960, 76, 960 } } },
        { "a tie into another voice and an enharmonic tie are not struck again",
          Part (Measure (1, "ATTR" + C5 (12, "half", "<dot/>") + Tied ("D", 0, 5, 4, "quarter", "start", 1))
                + Measure (2, Tied ("D", 0, 5, 4, "quarter", "stop", 2) + Tied ("E", 0, 5, 4, "quarter", "start", 2) + Tied ("F", -1, 5, 8, "half", "stop", 2))),
          { { 0, 72, 1440 }, { 1440, 74, 960 }, { 2400, 76, 1440 } } },
        { "a short measure in the middle plays as long as its notes, and the implicit one after it",
          Part (Measure (1, "ATTR" + C5 (16, "whole")) + Measure (2, N ("D", 5, 4, "quarter") + N ("E", 5, 4, "quarter") + N ("F", 5, 4, "quarter"))
                + Measure (3, N ("G", 5, 4, "quarter")).replace ("<measure", "<measure implicit=\"yes\"") + Measure (4, C5 (16, "whole"))),
          { { 0, 72, 1920 }, { 1920, 74, 480 }, { 2400, 76, 480 }, { 2880, 77, 480 }, { 3360, 79, 480 }, { 3840, 72, 1920 } } },
        { "a measure whose last beat only a forward fills keeps that beat",
          Part (Measure (1, "ATTR" + N ("D", 5, 4, "quarter") + "<forward><duration>12</duration></forward>") + Measure (2, C5 (16, "whole"))),
          { { 0, 74, 480 }, { 1920, 72, 1920 } } },
        { "notes on a tablature staff sound",
          Part (Measure (1, "<attributes><divisions>4</divisions><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>TAB</sign><line>5</line></clef>"
                            "<staff-details><staff-lines>6</staff-lines></staff-details></attributes>"
                            + N ("C", 3, 8, "half", "<notations><technical><string>5</string><fret>3</fret></technical></notations>")
                            + N ("E", 4, 8, "half", "<notations><technical><string>1</string><fret>0</fret></technical></notations>"))),
          { { 0, 48, 960 }, { 960, 64, 960 } } },
        { "a note in a fifth voice sounds",
          Part (Measure (1, "ATTR" + C5 (16, "whole") + "<backup><duration>16</duration></backup>"
                                + N ("E", 4, 16, "whole").replace ("<voice>1</voice>", "<voice>5</voice>"))),
          { { 0, 64, 1920 }, { 0, 72, 1920 } } },
    };
    ASSERT_EQ (cases.size(), 11u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // In the tie case D starts at 1440 and lasts 480 + 480 = 960 over the barline. E and F
        // flat are both key 76, so they make one note of 480 + 960 = 1440. In the short measure's
        // case three quarters end at 1920 + 1440 = 3360, where the implicit measure starts, and
        // the next bar follows at 3840. The check is not fatal, so the other cases still run.
        EXPECT_EQ (Played (ExportedXml ("case.xml", c.xml)), c.played);
    }
}

// Tablature below a notation track shows that track's notes (the tablature command and pasting
// copy them there): a copy plays once, a note of the tablature's own plays.
TEST_F (PlaybackFindings, TablatureCopyingTheTrackAbovePlaysOnlyItsOwnNotes)
{
    const juce::String tab = "<attributes><divisions>4</divisions><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>TAB</sign><line>5</line></clef>"
                             "<staff-details><staff-lines>6</staff-lines></staff-details></attributes>";
    const auto fret = [] (int string, int f) {
        return "<notations><technical><string>" + juce::String (string) + "</string><fret>" + juce::String (f) + "</fret></technical></notations>";
    };
    const juce::String parts = "<score-part id=\"P1\"><part-name>Guitar</part-name></score-part><score-part id=\"P2\"><part-name>Tab</part-name></score-part>";
    const juce::String notation = "<part id=\"P1\">" + Measure (1, "ATTR" + N ("C", 4, 4, "quarter") + N ("E", 4, 4, "quarter") + N ("G", 4, 8, "half")) + "</part>";
    // the first two copy the notes above; the third is another pitch, the fourth another value
    const juce::String tablature = "<part id=\"P2\">"
                                   + Measure (1, tab + N ("C", 4, 4, "quarter", fret (2, 1)) + N ("E", 4, 4, "quarter", fret (1, 0)) + N ("A", 3, 4, "quarter", fret (3, 2))
                                                     + N ("G", 4, 4, "quarter", fret (1, 3)))
                                   + "</part>";
    // Part writes a single part element, so it is asked for an empty one, which is then swapped
    // for the two parts. The text searched for must match what Part writes to the letter, or
    // nothing is replaced.
    const juce::String xml = Part ("", 4, parts).replace ("<part id=\"P1\"></part>", notation + tablature);
    auto s = Converted (Write ("copied.xml", xml));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 2);
    // What follows only tests copying if the TAB clef gave the second part this track type.
    ASSERT_EQ (s->GetTrack (1)->m_trackType, 4);
    // Three notes come from the notation and two from the tablature: A3 (57) at 960 and the
    // quarter G4 (67) at 1440. That G4 lies inside the half note G4 above it, yet both keep their
    // full lengths and end at 1920.
    EXPECT_EQ (Played (Exported (*s)), (std::vector<std::array<int, 3>> { { 0, 60, 480 }, { 480, 64, 480 }, { 960, 57, 480 }, { 960, 67, 960 }, { 1440, 67, 480 } }));
}

// The number of strikes is the note's length divided by the strokes' value: 480 / 30 = 16 for four
// strokes, 480 / 120 = 4 for two, and 320 / 80 = 4 for two in a triplet.
TEST_F (PlaybackFindings, ATremoloRepeatsAtTheValueItsStrokesGive)
{
    // four strokes on a quarter: 64ths; two: 16ths; two in a triplet: triplet 16ths; each a
    // clock short of its value
    const auto f = ExportedXml ("tremolo.xml", Part (Measure (1, "ATTR" + N ("C", 5, 12, "quarter", Tremolo (4)) + N ("D", 5, 12, "quarter", Tremolo (2))
                                                                     + N ("E", 5, 8, "quarter", Tuplet (3, 2) + Tremolo (2)) + N ("F", 5, 8, "quarter", Tuplet (3, 2))
                                                                     + N ("G", 5, 8, "quarter", Tuplet (3, 2))),
                                                     12));
    std::map<int, std::vector<int>> starts;
    for (const auto& n : f.Sorted())
        starts[n.key].push_back ((int) n.on);
    ASSERT_EQ (starts.size(), 5u);
    const auto every = [] (int from, int step, int count) {
        std::vector<int> v;
        for (int k = 0; k < count; ++k)
            v.push_back (from + k * step);
        return v;
    };
    // The strikes are 30 - 1 = 29 ticks apart, so the last one falls at 15 * 29 = 435 and not at
    // 450. The steps of 119 and 79 below come from 120 and 80 in the same way.
    EXPECT_EQ (starts[72], every (0, 29, 16));
    EXPECT_EQ (starts[74], every (480, 119, 4));
    EXPECT_EQ (starts[76], every (960, 79, 4));
    // The next triplet note has no tremolo and is struck once, at 960 + 320 = 1280. The shortened
    // steps of the note before must not pull it forward.
    EXPECT_EQ (starts[77], every (1280, 0, 1));
}

TEST_F (PlaybackFindings, GraceNotesSound)
{
    const juce::String grace = "<note><grace slash=\"yes\"/><pitch><step>D</step><octave>5</octave></pitch><voice>1</voice><type>eighth</type></note>";
    const juce::String chord = "<note><grace/><pitch><step>F</step><octave>5</octave></pitch><voice>1</voice><type>16th</type></note>"
                               "<note><grace/><chord/><pitch><step>A</step><octave>5</octave></pitch><voice>1</voice><type>16th</type></note>";
    const auto f = ExportedXml ("graces.xml", Part (Measure (1, "ATTR" + C5 (4, "quarter") + grace + N ("E", 5, 4, "quarter") + chord + N ("G", 5, 8, "half"))));
    std::set<int> keys;
    for (const auto& n : f.notes)
        keys.insert (n.key);
    // Six keys from six notes: each grace note, both notes of the grace chord among them, sounds
    // once, and no main note is lost to make room.
    EXPECT_EQ (keys, (std::set<int> { 72, 74, 76, 77, 79, 81 }));
    EXPECT_EQ (f.notes.size(), 6u);
}

// A grace note written on the other staff leads into the next note of its voice: it sounds with
// or just before that note, not with the next note of the staff it is written on.
TEST_F (PlaybackFindings, AGraceNoteOnTheOtherStaffPlaysBeforeTheNextNoteOfItsVoice)
{
    const auto f = Exported (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/looks/grace-cross-staff.musicxml"));
    std::map<int, std::vector<int>> starts;
    for (const auto& n : f.Sorted())
        starts[n.key].push_back ((int) n.on);
    // the grace notes G3 (to C5 on beat 2), D4 (to C3 on beat 3), A2 and C3 (to F5 of measure 2)
    struct TGrace
    {
        // The index picks one of the key's starts, and before is the tick of the note the grace
        // leads into. C3 needs index 2 because the same key also sounds at 0 and 960, and starts
        // are listed in time order.
        int key, index, before;
    } const graces[] = { { 55, 0, 480 }, { 62, 0, 960 }, { 45, 0, 1920 }, { 48, 2, 1920 } };
    // The sizes are checked first, since the loop below indexes into these lists.
    ASSERT_EQ (starts[55].size(), 1u);
    ASSERT_EQ (starts[62].size(), 1u);
    ASSERT_EQ (starts[45].size(), 1u);
    ASSERT_EQ (starts[48].size(), 3u); // the whole note, the quarter on beat 3 and the grace
    for (const auto& g : graces)
    {
        SCOPED_TRACE (g.key);
        const int at = starts[g.key][(size_t) g.index];
        EXPECT_LE (at, g.before);
        // A grace may start up to an eighth, 240 ticks, ahead of its note. One tied to the wrong
        // staff's next note would fall outside this window.
        EXPECT_GE (at, g.before - 240);
    }
    // a run sounds in its written order
    EXPECT_LT (starts[45][0], starts[48][2]);
    // the notes keep their beats
    EXPECT_EQ (starts[76], (std::vector<int> { 0, 2880 }));
    EXPECT_EQ (starts[72], (std::vector<int> { 480 }));
    EXPECT_EQ (starts[48][0], 0);
    EXPECT_EQ (starts[48][1], 960);
    EXPECT_EQ (starts[67], (std::vector<int> { 1440 }));
    EXPECT_EQ (starts[77], (std::vector<int> { 1920 }));
}

TEST_F (PlaybackFindings, APercussionPartWithoutMidiUsesItsDrumMap)
{
    // Unpitched notes carry only a place on the staff, and the part names no MIDI key or channel.
    // Keys and channel 10 must therefore come from the track's own drum map.
    const juce::String notes = "<note><unpitched><display-step>C</display-step><display-octave>5</display-octave></unpitched><duration>4</duration><voice>1</voice><type>quarter</type></note>"
                               "<note><unpitched><display-step>G</display-step><display-octave>5</display-octave></unpitched><duration>4</duration><voice>1</voice><type>quarter</type></note>";
    auto s = Converted (Write ("kit.xml", Part (Measure (1, "<attributes><divisions>4</divisions><time><beats>2</beats><beat-type>4</beat-type></time>"
                                                            "<clef><sign>percussion</sign></clef></attributes>" + notes))));
    ASSERT_NE (s, nullptr);
    const auto f = Exported (*s);
    ASSERT_EQ (f.notes.size(), 2u);
    // the snare and the closed hi-hat of the track's kit on those lines, on the drum channel
    std::set<int> keys;
    for (const auto& n : f.notes)
    {
        EXPECT_EQ (n.channel, 10);
        keys.insert (n.key);
    }
    EXPECT_EQ (keys, (std::set<int> { 38, 42 }));
}

TEST_F (PlaybackFindings, ASoundsTempoWithoutAMarkIsKept)
{
    // MusicXML allows a sound inside a direction or straight in the measure; one of each is used
    // here. The second comes at the start of measure 2, tick 1920.
    const auto f = ExportedXml ("sound-tempo.xml", Part (Measure (1, "ATTR<direction><sound tempo=\"90\"/></direction>" + C5 (16, "whole"))
                                                         + Measure (2, "<sound tempo=\"60\"/>" + C5 (16, "whole"))));
    ExpectTempos (f, { { 0, 90.0 }, { 1920, 60.0 } });
}

TEST_F (PlaybackFindings, AnUnpitchedNoteWithoutAKeySoundsTheDrumItsInstrumentNames)
{
    const juce::String list = "<score-part id=\"P1\"><part-name>Kit</part-name><score-instrument id=\"K1\"><instrument-name>Acoustic Bass Drum</instrument-name>"
                              "</score-instrument><score-instrument id=\"K2\"><instrument-name>Acoustic Snare</instrument-name></score-instrument></score-part>";
    const auto note = [] (const char* step, const char* id) {
        return juce::String ("<note><unpitched><display-step>") + step + "</display-step><display-octave>4</display-octave></unpitched><duration>4</duration>"
               + "<instrument id=\"" + id + "\"/><voice>1</voice><type>quarter</type></note>";
    };
    const auto f = ExportedXml ("named-kit.xml", Part (Measure (1, "<attributes><divisions>4</divisions><time><beats>2</beats><beat-type>4</beat-type></time>"
                                                                   "<clef><sign>percussion</sign></clef></attributes>" + note ("F", "K1") + note ("C", "K2")),
                                                       4, list));
    ASSERT_EQ (f.notes.size(), 2u);
    // The keys follow the instruments' names: Acoustic Bass Drum is 35 in General MIDI and
    // Acoustic Snare is 38. The part list gives the names only, with no MIDI instrument that would
    // state a key.
    EXPECT_EQ (Played (f), (std::vector<std::array<int, 3>> { { 0, 35, 480 }, { 480, 38, 480 } }));
    EXPECT_EQ (f.notes[0].channel, 10);
}

// ---- the tools themselves

namespace
{
// A measuring tool of bench/, built beside the program; runs it with `env` first so that the
// environment can be changed. Its exit code, or -1 when it is not built.
int RunTool (const char* tool, juce::StringArray args, juce::String* output = nullptr)
{
    const char* app = std::getenv ("KESTRUNE_APP");
    // The tool is looked for next to the program named by the environment. An unset variable gives
    // an empty file, which does not exist, so both cases end in -1.
    const juce::File exe = app != nullptr ? juce::File (app).getSiblingFile (tool) : juce::File();
    if (! exe.existsAsFile())
        return -1;
    // The "--" marks where the settings for env end and the tool's own arguments begin. For
    // example -u, DISPLAY, --, in, out becomes env -u DISPLAY tool in out. Without a marker
    // indexOf gives -1, so the tool goes to the front and runs with the environment unchanged.
    // Removal takes out every "--", so a tool can't be given one as an argument.
    args.insert (args.indexOf ("--") + 1, exe.getFullPathName());
    args.removeString ("--");
    args.insert (0, "env");
    juce::ChildProcess p;
    if (! p.start (args))
        return -1;
    // The output is read to its end before waiting, because a child that fills its pipe while
    // nobody reads would never finish.
    const juce::String out = p.readAllProcessOutput();
    if (output != nullptr)
        *output = out;
    p.waitForProcessToFinish (120000);
    return (int) p.getExitCode();
}
} // namespace

TEST_F (PlaybackFindings, MidiImportRunsWithoutADisplay)
{
    const juce::File out = m_dir.getChildFile ("headless.kstx");
    // With -u, env removes DISPLAY from the tool's environment only; the test's own process keeps
    // it.
    const int code = RunTool ("midi_import", { "-u", "DISPLAY", "--", Finding ("midbar_tempo_bar2.mid").getFullPathName(), out.getFullPathName() });
    if (code == -1)
        GTEST_SKIP() << "the measuring tools are not built";
    EXPECT_EQ (code, 0);
    int err = -1;
    auto s = Open (out, &err);
    ASSERT_EQ (err, 0);
    // The exit code alone does not show that anything was imported, so the saved document is
    // opened and must have notes on its first track.
    EXPECT_GT (CountItems (*s, 0, NOTE_OBJ), 0);
}

TEST_F (PlaybackFindings, AudioExportWithoutABankRefuses)
{
    const juce::File empty = m_dir.getChildFile ("no-resources");
    empty.createDirectory();
    const juce::File wav = m_dir.getChildFile ("silent.wav");
    juce::String output;
    // The resources folder is replaced by an empty one, so the tool can find no sound bank there.
    // The output is captured because the refusal must also say what is missing.
    const int code = RunTool ("export_audio", { "KESTRUNE_RESOURCES=" + empty.getFullPathName(), "--", Finding ("tempo_line_accel_fixture.kstx").getFullPathName(),
                                                wav.getFullPathName() }, &output);
    // This has to come before the check for a nonzero code, which -1 would pass without the tool
    // having run.
    if (code == -1)
        GTEST_SKIP() << "the measuring tools are not built";
    EXPECT_NE (code, 0);
    EXPECT_TRUE (output.contains ("General MIDI bank")) << output;
    // A refusal must not leave a silent or partly written file behind that looks like an export.
    EXPECT_FALSE (wav.existsAsFile());
}

TEST_F (PlaybackFindings, MidiImportNamesSoundsFromTheSupportFoldersDefinitions)
{
    // a "General MIDI" document whose program 41 is a fiddle of its own sound id
    const juce::File home = m_dir.getChildFile ("definitions-home");
    const juce::File maps = home.getChildFile (".config/Tellwick/Kestrune 5/Sound Maps");
    ASSERT_TRUE (maps.createDirectory().wasOk());
    // The definitions must be in place before the tool starts, as it reads them in its own process
    // from the home folder given to it below.
    ASSERT_TRUE (maps.getChildFile ("gm.xml").replaceWithText (
        "<VSTNameDocument name=\"General MIDI\"><Device name=\"General MIDI\"/><Instruments>"
        "<Instrument name=\"Fiddle\" prgChg=\"41\" soundID=\"bar.fiddle\"/></Instruments></VSTNameDocument>"));
    juce::MidiMessageSequence track;
    // The message counts programs from 0 and the definition's prgChg from 1, so 40 here selects
    // the Fiddle with 41. The channel, by contrast, counts from 1 in this call.
    track.addEvent (juce::MidiMessage::programChange (1, 40), 0);
    track.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 67), 480);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    const juce::File mid = m_dir.getChildFile ("fiddle.mid");
    {
        // The stream lives in a block of its own so that it is flushed and closed before the tool
        // opens the file.
        juce::FileOutputStream out (mid);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (file.writeTo (out, 0));
    }
    const juce::File out = m_dir.getChildFile ("fiddle.kstx");
    const int code = RunTool ("midi_import", { "-u", "DISPLAY", "KESTRUNE_HOME=" + home.getFullPathName(), "--",
                                               mid.getFullPathName(), out.getFullPathName() });
    if (code == -1)
        GTEST_SKIP() << "the measuring tools are not built";
    ASSERT_EQ (code, 0);
    int err = -1;
    auto s = Open (out, &err);
    ASSERT_EQ (err, 0);
    ASSERT_GE (s->GetNumTracks(), 1);
    // A sound id is held as eight numbers, so the text is parsed the same way here and all eight
    // are compared with the track's first entry. The program alone would not prove much: 40 comes
    // from the MIDI file whichever definitions were used.
    int16_t fiddle[8] = {};
    ParseNoteValues ("bar.fiddle", fiddle);
    const CTrack* t = s->GetTrack (0);
    EXPECT_EQ (t->GetProgram (0), 40);
    EXPECT_TRUE (std::equal (fiddle, fiddle + 8, t->m_soundIds[0]));
}
