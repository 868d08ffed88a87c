/*
 * Checks the processor that applies gain and pan to a stereo block, keeps left and right levels,
 * and can record its result to WAV, AIFF or MP3. Most tests set parameter 0 (gain) or 1 (pan),
 * push constant blocks through, and compare the samples with numbers worked out from the gain and
 * pan laws. Recording tests call StartRecording, process blocks, then stop or destroy the
 * processor before reading the file back, since the file is complete just after that. Export
 * options come from the global gPrefs, which the tests that record through it reset on leaving.
 */
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include "AudioTestSupport.h"
#include "app/TPreferences.h"
#include "audio/CSendProcessor.h"
#include "platform/CModalSeam.h"

using namespace audiotest;

namespace
{
// The setter and getter by index are deprecated in JUCE; wrapping them here keeps the warning
// switches out of the tests.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
void Set (COutputProcessor& p, int index, float v) { p.setParameter (index, v); }
float Get (COutputProcessor& p, int index) { return p.getParameter (index); }
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// Runs one block of constant full-scale input (left, right) through p.
juce::AudioBuffer<float> Constant (COutputProcessor& p, float left, float right, int n = 256)
{
    juce::AudioBuffer<float> b (2, n);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), left, n);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), right, n);
    juce::MidiBuffer midi;
    // The block is processed in place, so the buffer returned is the output.
    p.processBlock (b, midi);
    return b;
}

juce::File OutDir()
{
    // Created on each call if need be, so tests can run alone or in any order.
    auto d = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("audio");
    d.createDirectory();
    return d;
}

// Puts the export preferences back to 0 when a test ends, also when an ASSERT leaves it early. It
// sets zeros and does not restore earlier values.
struct PrefsGuard
{
    ~PrefsGuard() { gPrefs.m_bExportMono = 0; gPrefs.m_renderType = 0; }
};
} // namespace

TEST (OutputProcessor, GainLawTable)
{
    // The gain law runs in straight pieces between points. 0.75 lies between 0.64 at -6 dB and
    // 0.82 at 0 dB: 0.11 / 0.18 of the 6 dB step is 3.667, giving -2.333. Below 0.05 it drops at
    // once to -100 dB. A tolerance of 0 asks for the exact value.
    struct Case { double gain, db, tolerance; };
    // The control value is a float: 0.05f lies just above 0.05, so it is still -48 dB.
    const Case cases[] = { { 1.0, 6.0, 0.0 }, { 0.82, 0.0, 1e-4 }, { 0.64, -6.0, 1e-4 }, { 0.5, -12.0, 1e-9 },
                           { 0.4, -18.0, 1e-4 }, { 0.3, -24.0, 1e-4 }, { 0.175, -36.0, 1e-4 }, { 0.05, -48.0, 1e-4 },
                           { 0.75, -2.3333333, 1e-6 }, { 0.049, -100.0, 0.0 }, { 0.0, -100.0, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gain);
        EXPECT_NEAR (COutputProcessor::GainToDb ((float) c.gain), c.db, c.tolerance);
    }
    COutputProcessor p;
    // Defaults of a new processor: gain a little below 0 dB, pan in the centre.
    EXPECT_FLOAT_EQ (Get (p, 0), 0.75f);
    EXPECT_FLOAT_EQ (Get (p, 1), 0.5f);
}

TEST (OutputProcessor, GainAndPanShapeTheBlockAndLevelsFollow)
{
    COutputProcessor p;
    Set (p, 0, 0.82f);
    Set (p, 1, 0.5f);
    auto out = Constant (p, 1.0f, 1.0f);
    // The pan law gives each side 1.25 times the square root of one half at the centre, which is
    // 0.8839, and gain 0.82 adds 0 dB.
    EXPECT_NEAR (out.getSample (0, 10), 0.8839f, 1e-3);
    EXPECT_NEAR (out.getSample (1, 10), 0.8839f, 1e-3);
    EXPECT_NEAR (p.m_levelLeft, 0.8839f, 1e-3);

    Set (p, 0, 1.0f); // +6 dB
    Set (p, 1, 0.0f); // hard left
    out = Constant (p, 0.25f, 0.25f);
    // Hard left carries the full 1.25, and 6 dB is a factor of 1.99526, so 0.25 comes out as
    // 0.6236. Sample 0 is tested because new settings apply from the start of the block, with no
    // ramp from the old ones.
    EXPECT_NEAR (out.getSample (0, 0), 0.25f * 1.25f * 1.99526f, 1e-4);
    EXPECT_NEAR (out.getSample (1, 0), 0.0f, 1e-6);

    // Just under the lowest point of the gain law. -100 dB taken literally would leave a factor of
    // 0.00001, but the output must be exactly zero, so this range mutes.
    Set (p, 0, 0.049f);
    out = Constant (p, 1.0f, 1.0f);
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    EXPECT_EQ (p.m_levelLeft, 0.0f);
    EXPECT_EQ (p.m_levelRight, 0.0f);
}

TEST (OutputProcessor, SuspendedOutputsSilenceAndKeepsItsLevels)
{
    COutputProcessor p;
    Set (p, 0, 0.82f);
    Constant (p, 0.5f, 0.5f);
    const float left = p.m_levelLeft;
    ASSERT_GT (left, 0.0f);
    // The test calls processBlock directly, with no host to skip a suspended processor, so the
    // processor has to check the flag and clear the block itself.
    p.suspendProcessing (true);
    const auto out = Constant (p, 1.0f, 1.0f);
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    // Exactly the old value: a suspended block neither updates nor resets the meters.
    EXPECT_EQ (p.m_levelLeft, left);
}

TEST (OutputProcessor, StateRoundTripsAndOtherElementsChangeNothing)
{
    COutputProcessor a;
    Set (a, 0, 0.3f);
    Set (a, 1, 0.9f);
    juce::MemoryBlock state;
    a.getStateInformation (state);
    // The state is XML in JUCE's binary wrapping, and its tag name is what tells it from the state
    // of another processor.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OutputSettings");

    COutputProcessor b;
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (Get (b, 0), 0.3f);
    EXPECT_FLOAT_EQ (Get (b, 1), 0.9f);
    // Compares sound as well as stored numbers, so a restore that set the parameters but not the
    // factors used for rendering would show.
    EXPECT_NEAR (Constant (b, 1.0f, 1.0f).getSample (1, 0), Constant (a, 1.0f, 1.0f).getSample (1, 0), 1e-7);

    juce::MemoryBlock eq;
    juce::XmlElement other ("EQSettings");
    // This element has a gain attribute too, so a reader that did not look at the tag would take
    // 0.1 from it.
    other.setAttribute ("gain", 0.1);
    juce::AudioProcessor::copyXmlToBinary (other, eq);
    b.setStateInformation (eq.getData(), (int) eq.getSize());
    const char junk[] = "not a state";
    b.setStateInformation (junk, (int) sizeof (junk));
    b.setStateInformation (nullptr, 0);
    // The values restored earlier must survive all three foreign states; falling back to the
    // defaults would be a failure too.
    EXPECT_FLOAT_EQ (Get (b, 0), 0.3f);
    EXPECT_FLOAT_EQ (Get (b, 1), 0.9f);
}

TEST (OutputProcessor, NamesAndDescriptions)
{
    COutputProcessor out;
    CSendProcessor send;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (out.getParameterName (0), "Gain");
    EXPECT_EQ (out.getParameterName (1), "Pan");
    // There are two parameters, so index 2 is out of range and answers with an empty name.
    EXPECT_EQ (out.getParameterName (2), "");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_EQ (out.getName(), "Output");
    EXPECT_EQ (send.getName(), "Send");
    // One description is filled twice, so the second call has to overwrite what the first left
    // behind. The description's name is longer than the one getName returns.
    juce::PluginDescription d;
    send.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "Send Processor");
    EXPECT_EQ (d.category, "Internal Processor");
    EXPECT_EQ (d.pluginFormatName, "Internal");
    EXPECT_EQ (d.uniqueId, juce::String ("Send Processor").hashCode());
    out.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "Output Processor");
    EXPECT_FALSE (d.isInstrument);
}

TEST (OutputProcessor, WritesWavWithBroadcastMetadataAndSilencesTheOutput)
{
    PrefsGuard guard;
    const auto file = OutDir().getChildFile ("writer.wav");
    COutputProcessor p;
    p.prepareToPlay (kRate, 256);
    Set (p, 0, 0.82f);
    // The loop below runs much faster than real time. With this set, processing waits for the file
    // writer instead of dropping blocks it cannot keep up with.
    p.SetWaitForWriter (true);
    // The second argument picks the format: 0 is AIFF, 1 is WAV and 2 is MP3, followed by the
    // sample rate and bit depth.
    p.StartRecording (file.getFullPathName(), 1, 44100, 16);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (Constant (p, 0.5f, -0.5f).getMagnitude (0, 256), 0.0f); // offline: not heard
    p.StopRecording();

    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    juce::StringPairArray meta;
    ASSERT_TRUE (ReadAudioFile (file, b, rate, channels, &meta));
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (channels, 2);
    // Ten blocks of 256 samples: nothing lost at the start, and nothing left unwritten when the
    // recording stopped.
    EXPECT_EQ (b.getNumSamples(), 2560);
    // The file holds the sound after gain and pan, 0.5 * 0.8839 = 0.442, although the block handed
    // back was silent.
    EXPECT_NEAR (b.getSample (0, 100), 0.5f * 0.8839f, 1e-3);
    EXPECT_EQ (meta["bwav description"], "Wave File");
    EXPECT_EQ (meta["bwav originator"], "Tellwick");
    EXPECT_EQ (p.GetDroppedBlocks(), 0);
}

TEST (OutputProcessor, MonoAiffAndMonitorMode)
{
    PrefsGuard guard;
    gPrefs.m_bExportMono = 1;
    // With render type 2 the block stays audible while it is written; with 0, as in the WAV test,
    // it is cleared.
    gPrefs.m_renderType = 2;
    const auto file = OutDir().getChildFile ("writer.aiff");
    COutputProcessor p;
    p.prepareToPlay (kRate, 256);
    p.SetWaitForWriter (true);
    p.StartRecording (file.getFullPathName(), 0, 48000, 24);
    EXPECT_GT (Constant (p, 1.0f, -1.0f).getMagnitude (0, 256), 0.0f); // heard while monitoring
    p.StopRecording();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 12u);
    // An AIFF file starts with the chunk id FORM, then a four-byte size, then the form type at
    // byte 8.
    EXPECT_EQ (juce::String ((const char*) bytes.getData(), 4), "FORM");
    EXPECT_EQ (juce::String ((const char*) bytes.getData() + 8, 4), "AIFF");
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (file, b, rate, channels));
    EXPECT_EQ (channels, 1);
    EXPECT_EQ (rate, 48000.0);
    // Pan is at its centre default, so both sides are scaled alike and cancel exactly; zero
    // tolerance is sound here.
    EXPECT_EQ (b.getMagnitude (0, b.getNumSamples()), 0.0f); // L 1.0 and R -1.0 average to 0
}

TEST (OutputProcessor, AnUndeletableTargetGivesAMessageAndWritesNothing)
{
    auto target = OutDir().getChildFile ("undeletable.wav");
    // Clears what an interrupted earlier run may have left, so the folder can be built anew.
    target.deleteRecursively();
    ASSERT_TRUE (target.createDirectory().wasOk());
    // A folder with something in it stands where the file should go. A plain delete of it fails,
    // on whichever platform the test runs.
    ASSERT_TRUE (target.getChildFile ("inside").replaceWithText ("x"));
    // Answers the message box at once, since a real one would block the test.
    CScopedModalScript script ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
    COutputProcessor p;
    p.StartRecording (target.getFullPathName(), 1, 44100, 16);
    ASSERT_EQ (CModalSeam::GetLog().size(), 1u);
    EXPECT_EQ (CModalSeam::GetLog()[0].title, "Could not delete existing file " + target.getFullPathName());
    EXPECT_FALSE (p.IsRecording());
    // After a refused start, processing and stopping must still work as if no recording had been
    // asked for.
    Constant (p, 1.0f, 1.0f);
    p.StopRecording();
    // The folder is still there, so the refused recording replaced nothing.
    EXPECT_TRUE (target.isDirectory());
    target.deleteRecursively();
}

TEST (OutputProcessor, DestroyedWhileWritingLeavesACompleteFile)
{
    const auto file = OutDir().getChildFile ("destroyed.wav");
    {
        COutputProcessor p;
        p.SetWaitForWriter (true);
        p.StartRecording (file.getFullPathName(), 1, 44100, 16);
        // The processor leaves scope with no StopRecording, so its destructor has to write out the
        // 1000 samples and finish the header.
        Constant (p, 0.5f, 0.5f, 1000);
    }
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (file, b, rate, channels));
    EXPECT_EQ (b.getNumSamples(), 1000);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* d = (const uint8_t*) bytes.getData();
    // The RIFF size is stored low byte first and counts everything after the first 8 bytes. Adding
    // 8 must give the file's length; a header that was not updated at the end would give a smaller
    // number.
    const uint32_t riffSize = (uint32_t) d[4] | (uint32_t) d[5] << 8 | (uint32_t) d[6] << 16 | (uint32_t) d[7] << 24;
    EXPECT_EQ ((size_t) riffSize + 8, bytes.getSize());
}

TEST (OutputProcessor, Mp3ThroughLameDecodesBackToTheSamePitch)
{
    const auto lame = COutputProcessor::FindMp3Encoder();
    if (! lame.existsAsFile())
        GTEST_SKIP() << "lame is not installed";
    const auto file = OutDir().getChildFile ("writer.mp3");
    COutputProcessor p;
    Set (p, 0, 0.82f);
    p.prepareToPlay (kRate, 441);
    p.SetWaitForWriter (true);
    p.StartRecording (file.getFullPathName(), 2, 44100, 16);
    for (int block = 0; block < 100; ++block)
    {
        juce::AudioBuffer<float> b (2, 441);
        for (int i = 0; i < 441; ++i)
        {
            // The phase runs on over block borders through block * 441 + i, so the sine has no
            // jumps that could disturb the pitch measurement.
            const float v = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (block * 441 + i) / kRate);
            b.setSample (0, i, v);
            b.setSample (1, i, v);
        }
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
    }
    p.StopRecording();
    ASSERT_GT (file.getSize(), 1000);
    const auto wav = OutDir().getChildFile ("writer-decoded.wav");
    // An old decoded file must not stand in for a failed decode.
    wav.deleteFile();
    juce::ChildProcess decode;
    // Arguments go as a list, so paths with spaces need no quoting.
    ASSERT_TRUE (decode.start (juce::StringArray { lame.getFullPathName(), "--quiet", "--decode",
                                                   file.getFullPathName(), wav.getFullPathName() }));
    decode.waitForProcessToFinish (30000);
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (wav, b, rate, channels));
    // Starts 4410 samples in, past the padding an MP3 encoder puts before the sound, and ends well
    // before the last sample. The tolerance is one percent.
    EXPECT_NEAR (Pitch (b, 4410, 30000, rate), 440.0, 4.4);
}

// A stored gain or pan outside the control's 0..1 is clamped, one that is not a number takes
// the default: a score once asked for +270 dB or turned every sample into NaN.
TEST (OutputProcessor, StoredGainAndPanAreKeptInTheControlsRange)
{
    // The values are text, as in a saved score, because "nan" and "1e999" have to go through the
    // parser.
    struct TCase
    {
        const char* gain;
        const char* pan;
        float wantGain, wantPan;
    };
    // Finite values beyond the range go to the nearer end, while infinities count as not a number
    // and take the default: 10 becomes 1.0, but 1e999 becomes 0.75. Gain and pan are judged
    // separately, so 0.4 survives beside a bad pan.
    const TCase cases[] = {
        { "10", "0.25", 1.0f, 0.25f },    { "-3", "4", 0.0f, 1.0f },    { "nan", "nan", 0.75f, 0.5f },
        { "1e999", "-1e999", 0.75f, 0.5f }, { "0.4", "inf", 0.4f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gain) + " " + c.pan);
        juce::XmlElement xml ("OutputSettings");
        xml.setAttribute ("gain", c.gain);
        xml.setAttribute ("pan", c.pan);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (xml, state);
        COutputProcessor p;
        p.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_FLOAT_EQ (Get (p, 0), c.wantGain);
        EXPECT_FLOAT_EQ (Get (p, 1), c.wantPan);
        const auto out = Constant (p, 1.0f, 1.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_TRUE (std::isfinite (out.getSample (ch, 0)));
            // The largest possible factor is 1.25 * 1.99526 = 2.494.
            EXPECT_LE (std::abs (out.getSample (ch, 0)), 2.5f); // +6 dB and the pan law's 1.25 at most
        }
    }
    // the same from the mixer's own calls
    COutputProcessor p;
    // Setting a parameter directly goes by the same rules as restoring a state: not a number gives
    // the default, 7 is clamped to 1.
    Set (p, 0, std::numeric_limits<float>::quiet_NaN());
    Set (p, 1, 7.0f);
    EXPECT_FLOAT_EQ (Get (p, 0), 0.75f);
    EXPECT_FLOAT_EQ (Get (p, 1), 1.0f);
}
