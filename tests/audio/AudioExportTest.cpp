#include <gtest/gtest.h>
#include "AudioTestSupport.h"
#include "../../bench/ExportTool.h"
#include "app/Flags.h"
#include "audio/COutputProcessor.h"
#include "items/CDynamic.h"
#include "platform/CModalSeam.h"
#include "../playback/SeqFixture.h"

using namespace audiotest;

namespace
{
// The export fixture on GM Player 1, 4/4 at 120 bpm (a bar is 2 s): bar 0 four middle-C
// quarters, bars 1 and 2 rest, bar 3 a whole note under "p" (40), bar 4 one under "f" (120).
class ExportTest : public ::testing::Test, public SeqFixture
{
protected:
    void SetUp() override
    {
        m_saved = gAudioEngine;
        gFlags[kFlagPreview] = 0; // the scores need their graphs
        engine = std::make_unique<CAudioEngine>();
        score = MakeExportScore (0);
        m_dir = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("audio");
        m_dir.createDirectory();
    }

    // The "p" and "f" notes have the same velocity: only their dynamics, velocities (play
    // type 0) or volume controllers (1), set them apart.
    std::unique_ptr<CScore> MakeExportScore (int dynamicPlayType)
    {
        auto s = MakePlayScore (1, 5);
        for (auto& v : s->Tracks()[0].m_voices)
            v.deviceId = 0;
        for (int q = 0; q < 4; ++q)
            AddPlayNote (s->GetTrkBar (0, 0), q * 480, q + 1, 60, 1, 3, 90);
        for (int k = 0; k < 2; ++k)
        {
            CDynamic d;
            d.IBarItem (0, 0, 0);
            d.SetPlayType (dynamicPlayType);
            d.SetKind (k == 0 ? 3 : 6);
            d.SetCtrlNum (7);
            d.SetValue (k == 0 ? 40 : 120);
            s->GetTrkBar (0, 3 + k)->InsertItem (&d, false);
            AddPlayNote (s->GetTrkBar (0, 3 + k), 0, 2, 67, 1, 1, 80);
        }
        return s;
    }
    void TearDown() override
    {
        engine.reset();
        gAudioEngine = m_saved;
    }

    juce::File Export (const juce::String& name, TExportOptions o = {})
    {
        const auto f = m_dir.getChildFile (name);
        f.deleteFile();
        const auto r = ExportScore (*engine, *score, f, o);
        EXPECT_TRUE (r.ok) << r.error;
        return f;
    }

    std::unique_ptr<CAudioEngine> engine;
    std::unique_ptr<CScore> score;
    juce::File m_dir;
    CAudioEngine* m_saved = nullptr;
};

uint32_t Le32 (const uint8_t* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; }
} // namespace

TEST_F (ExportTest, OfflineWavHasTheNotesTheRestAndTheDynamics)
{
    const auto file = Export ("export.wav");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* d = (const uint8_t*) bytes.getData();
    ASSERT_GT (bytes.getSize(), 44u);
    EXPECT_EQ (juce::String ((const char*) d, 4), "RIFF");
    EXPECT_EQ (juce::String ((const char*) d + 8, 4), "WAVE");
    EXPECT_EQ ((size_t) Le32 (d + 4) + 8, bytes.getSize()); // length fields match the data
    EXPECT_TRUE (std::search (d, d + bytes.getSize(), "bext", "bext" + 4) != d + bytes.getSize());

    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    juce::StringPairArray meta;
    ASSERT_TRUE (ReadAudioFile (file, b, rate, channels, &meta));
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (channels, 2);
    EXPECT_EQ (meta["bwav description"], "Wave File");
    EXPECT_EQ (meta["bwav originator"], "Tellwick");
    const int bar = (int) (2.0 * rate);
    ASSERT_GE (b.getNumSamples(), 5 * bar);
    EXPECT_NEAR (Pitch (b, (int) (0.1 * rate), (int) (0.3 * rate), rate), 261.6, 2.6) << "first note";
    const double rest = Rms (b, 0, 2 * bar, bar);
    EXPECT_LT (juce::Decibels::gainToDecibels (rest, -200.0), -60.0);
    const double p = Rms (b, 0, 3 * bar, bar / 4), f = Rms (b, 0, 4 * bar, bar / 4);
    EXPECT_GT (p, 0.0);
    EXPECT_GE (juce::Decibels::gainToDecibels (f / p), 3.0);
    EXPECT_FALSE (engine->isThreadRunning());
    EXPECT_EQ (gFlags[kFlagExporting], 0);
    EXPECT_EQ (engine->GetSampleRate(), 0.0f); // no device: back to none
}

// An offline export is a function of the score: how long the transport takes to start, or
// how busy the machine is, changes nothing in the samples.
TEST_F (ExportTest, TwoOfflineExportsGiveTheSameSamples)
{
    TExportOptions o;
    o.tailSeconds = 0.2;
    const auto first = Export ("export-a.wav", o);
    engine = std::make_unique<CAudioEngine>();
    // A slow start: the render thread must not run ahead of the transport.
    o.startDelayMs = 150;
    const auto second = Export ("export-b.wav", o);
    juce::AudioBuffer<float> a, b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (first, a, rate, channels));
    ASSERT_TRUE (ReadAudioFile (second, b, rate, channels));
    const int n = (int) (5 * 2.0 * rate);
    ASSERT_GE (a.getNumSamples(), n);
    ASSERT_GE (b.getNumSamples(), n);
    a.setSize (2, n, true);
    b.setSize (2, n, true);
    EXPECT_TRUE (SameSamples (a, b));
}

// The file ends a fixed number of samples after the block that plays the last event: a slow
// start or a busy machine changes its length by nothing, and a longer tail adds its samples.
TEST_F (ExportTest, TheFileEndsTheTailsSamplesAfterTheLastEvent)
{
    TExportOptions o;
    o.tailSeconds = 0.2;
    const auto first = Export ("export-length-a.wav", o);
    engine = std::make_unique<CAudioEngine>();
    o.startDelayMs = 150;
    const auto second = Export ("export-length-b.wav", o);
    engine = std::make_unique<CAudioEngine>();
    o.startDelayMs = 0;
    o.tailSeconds = 0.7;
    const auto third = Export ("export-length-c.wav", o);
    juce::AudioBuffer<float> a, b, c;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (first, a, rate, channels));
    ASSERT_TRUE (ReadAudioFile (second, b, rate, channels));
    ASSERT_TRUE (ReadAudioFile (third, c, rate, channels));
    EXPECT_EQ (b.getNumSamples(), a.getNumSamples());
    EXPECT_EQ (c.getNumSamples() - a.getNumSamples(), 22050);
    // the last note ends with the fifth bar, at 10 s
    const int end = (int) (10.2 * rate);
    EXPECT_GE (a.getNumSamples(), end);
    EXPECT_LT (a.getNumSamples(), end + 2 * 512) << a.getNumSamples() - end;
}

TEST_F (ExportTest, AiffMonoAndOtherRates)
{
    TExportOptions mono;
    mono.mono = true;
    mono.rate = 48000;
    mono.tailSeconds = 0.5;
    const auto file = Export ("export.aiff", mono);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (juce::String ((const char*) bytes.getData(), 4), "FORM");
    EXPECT_EQ (juce::String ((const char*) bytes.getData() + 8, 4), "AIFF");
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (file, b, rate, channels));
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (channels, 1);
    EXPECT_NEAR (Pitch (b, (int) (0.05 * rate), (int) (0.3 * rate), rate), 261.6, 2.6);
}

TEST_F (ExportTest, Mp3DecodesBackToTheSamePitch)
{
    const auto lame = COutputProcessor::FindMp3Encoder();
    if (! lame.existsAsFile())
        GTEST_SKIP() << "lame is not installed";
    TExportOptions o;
    o.tailSeconds = 0.5;
    const auto file = Export ("export.mp3", o);
    const auto wav = m_dir.getChildFile ("export-mp3.wav");
    wav.deleteFile();
    juce::ChildProcess decode;
    ASSERT_TRUE (decode.start (juce::StringArray { lame.getFullPathName(), "--quiet", "--decode", file.getFullPathName(), wav.getFullPathName() }));
    decode.waitForProcessToFinish (60000);
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (wav, b, rate, channels));
    EXPECT_NEAR (Pitch (b, (int) (0.1 * rate), (int) (0.3 * rate), rate), 261.6, 2.6);
}

TEST_F (ExportTest, StopWithoutAnExportDoesNothingAndAnUndeletableTargetWritesNothing)
{
    engine->StopAudioExport();
    EXPECT_FALSE (engine->isThreadRunning());
    auto target = m_dir.getChildFile ("export-undeletable.wav");
    target.deleteRecursively();
    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (target.getChildFile ("inside").replaceWithText ("x"));
    CScopedModalScript script ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    EXPECT_FALSE (engine->StartAudioExport (target.getFullPathName(), 1, 44100, 16));
    EXPECT_EQ (CModalSeam::GetLog().size(), 1u);
    engine->StopAudioExport();
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (gFlags[kFlagExporting], 0);
    target.deleteRecursively();
}

// A file that cannot be created (its folder is a file) starts nothing: no flag, no render
// thread, no recording, and the clock keeps its rate.
TEST_F (ExportTest, AFileThatCannotBeOpenedStartsNoExport)
{
    const auto plain = m_dir.getChildFile ("export-plain-file");
    ASSERT_TRUE (plain.replaceWithText ("x"));
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    auto* out = dynamic_cast<COutputProcessor*> (engine->GetMasterBus()->GetOutputProcessor());
    ASSERT_NE (out, nullptr);
    const float rate = engine->GetSampleRate();
    for (int format : { 0, 1 })
    {
        SCOPED_TRACE (format);
        EXPECT_FALSE (engine->StartAudioExport (plain.getChildFile ("x.wav").getFullPathName(), format, 48000, 16));
        EXPECT_EQ (gFlags[kFlagExporting], 0);
        EXPECT_FALSE (engine->isThreadRunning());
        EXPECT_FALSE (out->IsRecording());
        EXPECT_EQ (engine->GetSampleRate(), rate);
    }
    // a good path afterwards still exports
    const auto good = m_dir.getChildFile ("export-after-failure.wav");
    good.deleteFile();
    EXPECT_TRUE (engine->StartAudioExport (good.getFullPathName(), 1, 44100, 16));
    EXPECT_TRUE (out->IsRecording());
    engine->StopAudioExport();
    EXPECT_TRUE (good.existsAsFile());
    plain.deleteFile();
}


TEST_F (ExportTest, VolumeControllerDynamicsMakeTheForteLouder)
{
    score = MakeExportScore (1);
    TExportOptions o;
    o.tailSeconds = 0.2;
    const auto file = Export ("export-cc7.wav", o);
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (file, b, rate, channels));
    const int bar = (int) (2.0 * rate);
    ASSERT_GE (b.getNumSamples(), 5 * bar);
    const double p = Rms (b, 0, 3 * bar, bar / 4), f = Rms (b, 0, 4 * bar, bar / 4);
    EXPECT_GT (p, 0.0);
    EXPECT_GE (juce::Decibels::gainToDecibels (f / p), 3.0);
}
