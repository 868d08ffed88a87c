// Small files that played or exported wrongly, each taken the way the measuring tools take it:
// opened through the score opener (musicxml_convert, midi_import), saved as a document, opened
// again and exported as a MIDI file (midi_export) or as audio (export_audio); the exported
// events are read back by a reader of the test's own.
#include <gtest/gtest.h>
#include <algorithm>
#include "MidiImportFixture.h"
#include "SmfEvents.h"
#include "../audio/AudioTestSupport.h"
#include "../../bench/ExportTool.h"
#include "items/CDynamic.h"
#include "items/CHairpin.h"
#include "playback/ExportMidiFile.h"
#include "score/CTrack.h"

namespace
{
juce::File Finding (const char* name)
{
    return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("playback").getChildFile ("findings").getChildFile (name);
}

std::vector<int> Velocities (const std::vector<smf_test::TNote>& notes)
{
    std::vector<int> v;
    for (const auto& n : notes)
        v.push_back (n.velocity);
    return v;
}

class PlaybackFindings : public MidiImport
{
protected:
    // The document the converting tool would save, opened again.
    std::unique_ptr<CScore> Converted (const juce::File& in)
    {
        int err = -1;
        juce::File doc = in;
        if (! in.hasFileExtension ("kstx"))
        {
            auto s = Open (in, &err);
            EXPECT_EQ (err, 0) << in.getFileName();
            if (s == nullptr || err != 0)
                return nullptr;
            doc = m_dir.getChildFile (in.getFileNameWithoutExtension() + ".kstx");
            EXPECT_EQ (s->SaveDocument (doc.getFullPathName()), 0);
        }
        auto s = Open (doc, &err);
        EXPECT_EQ (err, 0) << doc.getFileName();
        return err == 0 ? std::move (s) : nullptr;
    }
    smf_test::TFile Exported (CScore& s)
    {
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        auto f = smf_test::Read (out);
        EXPECT_TRUE (f.ok);
        EXPECT_EQ (f.division, 480);
        return f;
    }
    smf_test::TFile Exported (const juce::File& in)
    {
        auto s = Converted (in);
        return s != nullptr ? Exported (*s) : smf_test::TFile {};
    }
    smf_test::TFile ExportedXml (const juce::String& name, const juce::String& xml) { return Exported (Write (name, xml)); }

    // A part of one staff: divisions 4, 4/4, treble clef, then the measures.
    static juce::String Part (const juce::String& measures, int divisions = 4, const juce::String& partList = {})
    {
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
    static juce::String C5 (int duration, const char* type, const juce::String& extra = {})
    {
        return "<note><pitch><step>C</step><octave>5</octave></pitch><duration>" + juce::String (duration) + "</duration><voice>1</voice><type>" + type
               + "</type>" + extra + "</note>";
    }
};
} // namespace

// ---- the findings' files

TEST_F (PlaybackFindings, MarkedDynamicsPlayThroughTheTracksTable)
{
    for (const char* name : { "dyn_pp_p_f_ff.xml", "dyn_sound_pp_p_f_ff.xml" })
    {
        SCOPED_TRACE (name);
        auto s = Converted (Finding (name));
        ASSERT_NE (s, nullptr);
        const auto f = Exported (*s);
        const auto notes = f.Sorted();
        ASSERT_EQ (notes.size(), 4u);
        const int* table = s->GetTrack (0)->m_dynamics;
        // pp, p, f, ff
        EXPECT_EQ (Velocities (notes), (std::vector<int> { table[2], table[3], table[6], table[7] }));
        EXPECT_TRUE (std::is_sorted (table + 2, table + 8));
        for (const auto& m : f.Messages (0xb0))
            EXPECT_FALSE (m.data1 == 7 && m.data2 == 0) << "a volume of 0 at " << m.tick;
    }
}

TEST_F (PlaybackFindings, MarkedDynamicsGetLouderInTheExportedAudio)
{
    auto s = Converted (Finding ("dyn_pp_p_f_ff.xml"));
    ASSERT_NE (s, nullptr);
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
    for (int n = 0; n < 4; ++n)
        level.push_back (audiotest::Rms (b, 0, n * bar + bar / 20, bar / 4));
    ASSERT_EQ (level.size(), 4u);
    EXPECT_GT (level[0], 1e-4) << "pp is heard";
    for (int n = 1; n < 4; ++n)
        EXPECT_GT (level[(size_t) n], level[(size_t) n - 1] * 1.05) << "note " << n;
}

TEST_F (PlaybackFindings, AWedgeWithoutAMarkStartsFromTheLevelInForce)
{
    const auto notes = Exported (Finding ("hairpins_only.xml")).Sorted();
    ASSERT_EQ (notes.size(), 28u);
    // four quarters before the crescendo, eight under it, four after, eight under the diminuendo
    const auto v = Velocities (notes);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (v[(size_t) i], 80);
    EXPECT_GE (v[4], 80) << "the crescendo starts where the notes before it stood";
    EXPECT_TRUE (std::is_sorted (v.begin(), v.begin() + 16));
    EXPECT_GT (v[15], v[4]);
    EXPECT_EQ (v[16], v[15]) << "the diminuendo starts from the crescendo's end";
    EXPECT_TRUE (std::is_sorted (v.begin() + 16, v.end(), std::greater<int>()));
    EXPECT_LT (v.back(), v[16]);
}

TEST_F (PlaybackFindings, BarsWithoutAMarkKeepTheTempoInForce)
{
    const auto f = Exported (Finding ("tempo_60_120.xml"));
    ASSERT_EQ (f.tempos.size(), 2u);
    EXPECT_EQ (f.tempos[0].tick, 0);
    EXPECT_NEAR (f.tempos[0].Bpm(), 60.0, 0.01);
    EXPECT_EQ (f.tempos[1].tick, 3840); // bar 3
    EXPECT_NEAR (f.tempos[1].Bpm(), 120.0, 0.01);
}

TEST_F (PlaybackFindings, AMidBarTempoChangeKeepsItsBeat)
{
    auto s = Converted (Finding ("midbar_tempo_bar2.mid"));
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (m_dialogs, 1);
    // the second bar starts at the first tempo: the change is inside it
    EXPECT_NEAR (s->GetBar (1)->GetQuarterTempo(), 12000, 1);
    const auto f = Exported (*s);
    ASSERT_EQ (f.tempos.size(), 2u);
    EXPECT_EQ (f.tempos[0].tick, 0);
    EXPECT_NEAR (f.tempos[0].Bpm(), 120.0, 0.01);
    EXPECT_EQ (f.tempos[1].tick, 2400);
    EXPECT_NEAR (f.tempos[1].Bpm(), 60.0, 0.01);
}

TEST_F (PlaybackFindings, ATempoLineExportsItsStepsAtTheirTimes)
{
    const auto f = Exported (Finding ("tempo_line_accel_fixture.kstx"));
    EXPECT_LT (f.largestDelta, 480 * 64) << "no delta beyond the score";
    ASSERT_GE (f.tempos.size(), 10u);
    // the accelerando: 80 to 120 in steps, each later than the one before
    const auto first = std::find_if (f.tempos.begin(), f.tempos.end(), [] (const auto& t) { return std::abs (t.Bpm() - 80.0) < 0.01; });
    ASSERT_NE (first, f.tempos.end());
    for (auto t = first + 1; t != f.tempos.end(); ++t)
    {
        EXPECT_GT (t->tick, (t - 1)->tick);
        EXPECT_GT (t->Bpm(), (t - 1)->Bpm());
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
        const auto note = std::find_if (f.notes.begin(), f.notes.end(), [track] (const auto& n) { return n.track == track; });
        ASSERT_NE (note, f.notes.end());
        EXPECT_EQ (note->channel, (p.status & 0x0f) + 1) << "a part's notes on its program's channel";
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
    EXPECT_EQ (keys, (std::set<int> { 36, 38, 42 }));
}

// ---- the tools themselves

namespace
{
// A measuring tool of bench/, built beside the program; runs it with `env` first so that the
// environment can be changed. Its exit code, or -1 when it is not built.
int RunTool (const char* tool, juce::StringArray args, juce::String* output = nullptr)
{
    const char* app = std::getenv ("KESTRUNE_APP");
    const juce::File exe = app != nullptr ? juce::File (app).getSiblingFile (tool) : juce::File();
    if (! exe.existsAsFile())
        return -1;
    args.insert (args.indexOf ("--") + 1, exe.getFullPathName());
    args.removeString ("--");
    args.insert (0, "env");
    juce::ChildProcess p;
    if (! p.start (args))
        return -1;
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
    const int code = RunTool ("midi_import", { "-u", "DISPLAY", "--", Finding ("midbar_tempo_bar2.mid").getFullPathName(), out.getFullPathName() });
    if (code == -1)
        GTEST_SKIP() << "the measuring tools are not built";
    EXPECT_EQ (code, 0);
    int err = -1;
    auto s = Open (out, &err);
    ASSERT_EQ (err, 0);
    EXPECT_GT (CountItems (*s, 0, NOTE_OBJ), 0);
}

TEST_F (PlaybackFindings, AudioExportWithoutABankRefuses)
{
    const juce::File empty = m_dir.getChildFile ("no-resources");
    empty.createDirectory();
    const juce::File wav = m_dir.getChildFile ("silent.wav");
    juce::String output;
    const int code = RunTool ("export_audio", { "KESTRUNE_RESOURCES=" + empty.getFullPathName(), "--", Finding ("tempo_line_accel_fixture.kstx").getFullPathName(),
                                                wav.getFullPathName() }, &output);
    if (code == -1)
        GTEST_SKIP() << "the measuring tools are not built";
    EXPECT_NE (code, 0);
    EXPECT_TRUE (output.contains ("General MIDI bank")) << output;
    EXPECT_FALSE (wav.existsAsFile());
}
