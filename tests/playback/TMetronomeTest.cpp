// The metronome: where it clicks, with which pitch, and that the click source sounds there.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "playback/SynthAudioSource.h"
#include "playback/TMetronome.h"
#include "../audio/AudioTestSupport.h"

namespace
{
// The tests drive gMetronome one tick at a time through MetronomeSetup and MetronomeTick, then
// read back either the MIDI events that reached the click source's collector or the audio its
// synth rendered. The pieces meet in globals (gMetronome, gPrefs, gClickSource, gAudioEngine), so
// set-up gives known click settings and a zeroed metronome, and tear-down puts the engine pointer
// and the preferences back. MetronomeSetup has to come before the first tick. The collector has to
// be emptied after each tick when a test needs to know on which tick an event came.
class MetronomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the new engine exists, so tear-down can put the pointer back whatever the
        // constructor does to it.
        m_saved = gAudioEngine;
        m_savedPrefs = gPrefs;
        m_engine = std::make_unique<CAudioEngine>();
        // Element 0 is the pitch the tests look for, and element 2 is the click's length in ticks.
        // The expected velocity is 127 for both clicks, so it is not simply one of these numbers.
        const int32_t accent[5] = { 80, 120, 50, 0, 9 }, normal[5] = { 74, 80, 40, 0, 9 };
        std::copy (accent, accent + 5, gPrefs.m_accentClick);
        std::copy (normal, normal + 5, gPrefs.m_normalClick);
        gMetronome = {};
    }
    void TearDown() override
    {
        // The engine goes first; restoring the pointer afterwards overrides anything its
        // destructor does to the global.
        m_engine.reset();
        gAudioEngine = m_saved;
        gPrefs = m_savedPrefs;
    }

    struct TClick
    {
        int tick, pitch, velocity;
        bool operator== (const TClick& o) const { return tick == o.tick && pitch == o.pitch && velocity == o.velocity; }
    };

    // Note-ons of `ticks` ticks after a set-up; the collector is read after every tick.
    static std::vector<TClick> Clicks (int accent, int click, int offset, int ticks)
    {
        MetronomeSetup (gMetronome, accent, click, offset);
        std::vector<TClick> out;
        for (int t = 0; t < ticks; ++t)
        {
            MetronomeTick (gMetronome);
            juce::MidiBuffer b;
            // The large block takes everything pending in one read, so nothing is left over to be
            // counted on a later tick. Positions inside the block are ignored; the loop counter
            // gives the tick.
            gClickSource->m_midiCollector.removeNextBlockOfMessages (b, 1 << 20);
            for (const auto m : b)
                if (m.getMessage().isNoteOn())
                    out.push_back ({ t, m.getMessage().getNoteNumber(), m.getMessage().getVelocity() });
        }
        return out;
    }

    std::unique_ptr<CAudioEngine> m_engine;
    CAudioEngine* m_saved = nullptr;
    TPreferences m_savedPrefs;
};
} // namespace

TEST_F (MetronomeTest, ClickSoundIsAShortMonoWav)
{
    const auto& wav = GetClickWav();
    // A 44-byte header plus 1824 samples of 2 bytes: 44 + 3648 = 3692.
    ASSERT_EQ (wav.getSize(), 3692u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) wav.getData(), 4), "RIFF");
    juce::WavAudioFormat format;
    // The stream reads the WAV's memory without copying it, and the final true has the stream
    // deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> r (
        format.createReaderFor (new juce::MemoryInputStream (wav.getData(), wav.getSize(), false), true));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->numChannels, 1u);
    EXPECT_EQ (r->sampleRate, 44100.0);
    EXPECT_EQ (r->bitsPerSample, 16u);
    EXPECT_EQ (r->lengthInSamples, 1824);
    ASSERT_NE (gClickSource, nullptr) << "the engine made the click source";
    EXPECT_EQ (gClickSource->m_synth.getNumSounds(), 1);
    EXPECT_EQ (GetClickEngine(), m_engine.get());
}

// The third argument is the position in the bar where counting starts. Starting at 1440 of 1920 is
// on a beat but not on the bar, so tick 0 is normal; 480 ticks later the count reaches 1920 and
// the accent falls. That run lasts 481 ticks so that tick 480 is included.
TEST_F (MetronomeTest, ClicksFallOnTheBeatsWithTheAccentOnTheBar)
{
    using C = std::vector<TClick>;
    // 4/4
    EXPECT_EQ (Clicks (1920, 480, 0, 1920), (C { { 0, 80, 127 }, { 480, 74, 127 }, { 960, 74, 127 }, { 1440, 74, 127 } }));
    // 6/8: two pulses of three eighths
    EXPECT_EQ (Clicks (1440, 720, 0, 1440), (C { { 0, 80, 127 }, { 720, 74, 127 } }));
    // a one-beat pickup: a normal click first, the accent on the bar line
    EXPECT_EQ (Clicks (1920, 480, 1440, 481), (C { { 0, 74, 127 }, { 480, 80, 127 } }));
}

TEST_F (MetronomeTest, ALongClickEndsBeforeTheNextAndSilenceEndsIt)
{
    gPrefs.m_normalClick[2] = gPrefs.m_accentClick[2] = 600; // longer than the beat
    MetronomeSetup (gMetronome, 1920, 480, 0);
    std::vector<juce::String> events;
    for (int t = 0; t < 481; ++t)
    {
        MetronomeTick (gMetronome);
        juce::MidiBuffer b;
        gClickSource->m_midiCollector.removeNextBlockOfMessages (b, 1 << 20);
        for (const auto m : b)
            events.push_back (juce::String (t) + (m.getMessage().isNoteOn() ? " on " : " off ") + juce::String (m.getMessage().getNoteNumber()));
    }
    // Both events fall on tick 480, and their order matters: the old note ends before the new one
    // starts.
    EXPECT_EQ (events, (std::vector<juce::String> { "0 on 80", "480 off 80", "480 on 74" }));
    // The click begun at tick 480 still has most of its 600 ticks to run, so silencing has to send
    // its note-off now.
    MetronomeSilence (gMetronome);
    juce::MidiBuffer b;
    gClickSource->m_midiCollector.removeNextBlockOfMessages (b, 1 << 20);
    ASSERT_EQ (b.getNumEvents(), 1);
    EXPECT_TRUE ((*b.begin()).getMessage().isNoteOff());
    EXPECT_EQ (gMetronome.remaining, 0);
}

TEST_F (MetronomeTest, WithoutAClickSourceTheTickOnlyCounts)
{
    StopMetronome (gMetronome);
    ASSERT_EQ (gClickSource, nullptr);
    MetronomeSetup (gMetronome, 1920, 480, 0);
    for (int t = 0; t < 500; ++t)
        MetronomeTick (gMetronome);
    EXPECT_EQ (gClickSource, nullptr) << "nothing is made on the ticking thread";
    // 500 is still inside the 1920-tick bar, but one beat past 480, which leaves 20 in the beat.
    EXPECT_EQ (gMetronome.tickInBar, 500);
    EXPECT_EQ (gMetronome.tickInBeat, 20);
}

TEST_F (MetronomeTest, RenderedClicksSoundAtEachClickAndNotBetween)
{
    // one tick a millisecond, 48 samples a millisecond: clicks at 0, 480, 960 and 1440 ms
    constexpr int kRate = 48000, kBlock = 48, kMs = 1920;
    gClickSource->prepareToPlay (kBlock, kRate);
    MetronomeSetup (gMetronome, 1920, 480, 0);
    juce::AudioBuffer<float> all (2, kMs * kBlock);
    for (int ms = 0; ms < kMs; ++ms)
    {
        MetronomeTick (gMetronome);
        // This buffer only refers to the samples of `all` at the given offset, so each rendered
        // block lands in its place without a copy.
        juce::AudioBuffer<float> block (all.getArrayOfWritePointers(), 2, ms * kBlock, kBlock);
        gClickSource->getNextAudioBlock (juce::AudioSourceChannelInfo (block));
    }
    const auto db = [&] (int fromMs, int toMs)
    { return juce::Decibels::gainToDecibels ((float) audiotest::Rms (all, 0, fromMs * kBlock, (toMs - fromMs) * kBlock), -200.0f); };
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (k);
        // The loud window covers the first 30 ms of a click. The quiet one starts 100 ms after it,
        // when the sound must have died away, and stops 10 ms before the next.
        EXPECT_GT (db (k * 480, k * 480 + 30), -50.0f);
        EXPECT_LT (db (k * 480 + 100, k * 480 + 470), -90.0f);
    }
}
