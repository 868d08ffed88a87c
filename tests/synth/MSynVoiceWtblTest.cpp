/*
 * Drives a single wavetable voice directly and checks its oscillator, gains, release, stealing,
 * glide and time conversions. Most tests go through a small rig that owns a region, its sample
 * data and the part's settings: they set the sample, start the voice, then read either the raw
 * oscillator output or the mixed buses. Samples are chosen so that the expected result can be
 * worked out by hand, such as ramps whose slope shows the pitch and constants that show the gain.
 * Two tests go further: one measures the pitch of a real bank sample with an FFT, the other
 * compares the oscillator sample by sample with a deliberately plain version of it.
 */
#include "synth/MSynVoiceWtbl.h"
#include "synth/MSynRegionsWtbl.h"
#include "synth/MWtblReader.h"
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <vector>
#include <algorithm>

namespace
{
// The region points into the rig's data, so a rig should not be copied. The voice also tells parts
// apart by the address of the info it was started with: a copy with equal fields counts as another
// part.
struct TVoiceRig
{
    MSynVoiceInfo info;
    MSynRegionWtbl region;
    std::vector<int16_t> data;
    MSynVoiceWtbl voice { 2, 4 };
    std::vector<float> bus[4];

    explicit TVoiceRig (int64_t block = 64, float rate = 44100.0f)
    {
        // Attenuations of 0 on both pan sides and on buses 2 and 3 give the tests a known starting
        // level.
        EXPECT_EQ (voice.Initialize(), SYN_OK);
        voice.SetSampleRate (rate);
        voice.SetBlockSize (block);
        region.m_rootKey = 60;
        region.m_panLeft = region.m_panRight = 0;
        info.m_busAtt[2] = info.m_busAtt[3] = 0;
    }

    // Without a loop start the sample plays once. Otherwise pass both ends; the loop end is
    // exclusive. The pointers are taken after the data has moved in, and a later call leaves a
    // sounding voice with old pointers, so call Start again before rendering.
    void Sample (std::vector<int16_t> d, int loopStart = -1, int loopEnd = -1, uint16_t mode = 1)
    {
        data = std::move (d);
        region.m_sampleStart = data.data();
        region.m_sampleEnd = data.data() + data.size();
        region.m_loopMode = loopStart >= 0 ? mode : 0;
        region.m_loopStart = data.data() + (loopStart >= 0 ? loopStart : 0);
        region.m_loopEnd = data.data() + (loopStart >= 0 ? loopEnd : (int) data.size());
    }

    void Start (int key = 60)
    {
        info.m_key = (uint8_t) key;
        voice.StartRegion (&info, &region);
    }

    // Returns the oscillator's output before gains, in 16-bit sample units. The copy keeps it from
    // being overwritten by the next call. Keep n within the block size given to the rig.
    std::vector<float> Generate (int64_t n)
    {
        voice.Generate (n);
        return std::vector<float> (voice.GetSampleBuffer(), voice.GetSampleBuffer() + n);
    }

    // The buses are cleared first, so what a test reads comes from this call alone. The result is
    // 0 while the voice goes on and 1 once it has ended.
    int32_t Render (int64_t n)
    {
        float* b[4];
        for (int i = 0; i < 4; ++i)
        {
            bus[i].assign ((size_t) n, 0.0f);
            b[i] = bus[i].data();
        }
        return voice.RenderVoice (b, n);
    }
};

// Neighbouring values differ by 37, so a wrong position shows up as a wrong value. Up to 910
// points fit 16 bits.
std::vector<int16_t> Ramp (int n)
{
    std::vector<int16_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back ((int16_t) (i * 37 - 900));
    return v;
}
}

TEST (MSynVoiceWtbl, OutputRateAtRootKeyReproducesSamples)
{
    TVoiceRig rig;
    // The 64 samples read stay ahead of the loop at 100. At the root key the phase has no
    // fraction, so the interpolation returns the stored values and exact comparison is right.
    rig.Sample (Ramp (200), 100, 200);
    rig.Start();
    const auto out = rig.Generate (64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (out[(size_t) i], (float) rig.data[(size_t) i]) << i;
}

TEST (MSynVoiceWtbl, PitchMovesThePhase)
{
    TVoiceRig rig;
    rig.Sample (Ramp (400), 300, 400);
    rig.Start (72); // an octave up: every second sample
    auto out = rig.Generate (32);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ (out[(size_t) i], (float) rig.data[(size_t) (2 * i)]) << i;
    rig.Start (48); // an octave down: halfway values in between (the step is a hair under half)
    out = rig.Generate (8);
    // If the step is 8191 instead of 8192, two steps reach phase 16382 of 16384: still just before
    // point 1, hence the tolerance.
    EXPECT_NEAR (out[2], (float) rig.data[1], 1.0f);
    EXPECT_NEAR (out[3], (float) ((rig.data[1] + rig.data[2]) / 2), 1.0f);
}

TEST (MSynVoiceWtbl, NonLoopingSampleEndsInsideTheBlock)
{
    TVoiceRig rig;
    rig.Sample ({ 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000 });
    rig.Start();
    const auto out = rig.Generate (32);
    EXPECT_EQ (out[9], 1000.0f);
    for (int i = 10; i < 32; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << i;
    // Running off the end frees the voice without any note-off.
    EXPECT_EQ (rig.voice.GetState(), MSynVoice::kFree);

    rig.Start();
    EXPECT_EQ (rig.Render (64), 1);
    for (int i = 12; i < 64; ++i)
        ASSERT_EQ (rig.bus[0][(size_t) i], 0.0f) << i;
}

TEST (MSynVoiceWtbl, OneSampleLoopRepeats)
{
    TVoiceRig rig;
    // The loop covers point 1 alone, so both the wrapped position and the interpolation's
    // neighbour have to come back to the same point.
    rig.Sample ({ 5, 9, 7, 3 }, 1, 2);
    rig.Start();
    const auto out = rig.Generate (16);
    EXPECT_EQ (out[0], 5.0f);
    for (int i = 1; i < 16; ++i)
        ASSERT_EQ (out[(size_t) i], 9.0f) << i;
}

TEST (MSynVoiceWtbl, GainPanAndBuses)
{
    TVoiceRig rig (256);
    // A constant sample takes pitch out of the result, so the bus values show the gain alone.
    rig.Sample (std::vector<int16_t> (64, 16384), 0, 64);
    rig.info.m_busAtt[3] = 961; // beyond 960: silent
    rig.region.m_panRight = 200; // -20 dB
    rig.Start();
    // 20 blocks are 5120 samples, about 116 ms, which lets the level settle before the last sample
    // is read.
    for (int k = 0; k < 20; ++k)
        ASSERT_EQ (rig.Render (256), 0);
    EXPECT_NEAR (rig.bus[0][255], 16384.0f / 32767.0f, 1e-3f);
    // Attenuations are in centibels: 200 is 20 dB, a factor of 0.1, so about 0.05 is expected here
    // against 0.5 on the left.
    EXPECT_NEAR (rig.bus[1][255], 16384.0f / 32767.0f * 0.1f, 1e-4f);
    EXPECT_NEAR (rig.bus[2][255], 16384.0f / 32767.0f * std::pow (10.0f, -60.0f / 200.0f), 1e-3f); // sends sit 6 dB down
    for (float x : rig.bus[3])
        ASSERT_EQ (x, 0.0f);
}

TEST (MSynVoiceWtbl, ReleaseRules)
{
    TVoiceRig rig (256);
    rig.Sample (std::vector<int16_t> (64, 16384), 0, 64);
    rig.Start();
    EXPECT_EQ (rig.voice.Release (&rig.info, 0), 1); // before any render: free at once
    EXPECT_EQ (rig.voice.GetState(), MSynVoice::kFree);

    rig.Start();
    rig.Render (256);
    MSynVoiceInfo other = rig.info;
    EXPECT_EQ (rig.voice.Release (&other, 0), 0); // another part's note-off
    rig.info.m_key = 61;
    EXPECT_EQ (rig.voice.Release (&rig.info, 0), 0); // another key
    rig.info.m_key = 60;
    EXPECT_EQ (rig.voice.Release (&rig.info, 0), 1);
    EXPECT_EQ (rig.voice.GetState(), MSynVoice::kReleasing);
    int blocks = 0;
    while (rig.Render (256) == 0 && blocks < 1000)
        ++blocks;
    EXPECT_EQ (rig.voice.GetState(), MSynVoice::kFree);
    // The block in which the voice ends is not counted, so one block is taken off the 661 samples
    // that 15 ms make. A release of 661 samples ends in the third block and leaves a count of two,
    // or 512 samples.
    EXPECT_GE (blocks * 256, 661 - 256); // at least the 15 ms minimum release
    EXPECT_LT (blocks, 1000);

    // Drum parts: a non-looping sound plays out; a looping one with sustain 0 cB is released.
    rig.info.m_drum = 1;
    // 20000 points are far more than the 64 rendered, so the voice is still sounding when the
    // note-off is refused.
    rig.Sample (std::vector<int16_t> (20000, 1000));
    rig.Start();
    rig.Render (64);
    EXPECT_EQ (rig.voice.Release (&rig.info, 1), 0);
    // This replaces the data under a voice that is still playing; the Start that follows, before
    // any rendering, gives it the new pointers.
    rig.Sample (std::vector<int16_t> (64, 1000), 0, 64);
    rig.Start();
    rig.Render (64);
    EXPECT_EQ (rig.voice.Release (&rig.info, 0), 1);
}

TEST (MSynVoiceWtbl, LoopUntilReleasePlaysOnToTheEnd)
{
    TVoiceRig rig (64);
    std::vector<int16_t> d (300, 1000);
    rig.Sample (d, 10, 20, 3);
    rig.Start();
    rig.Render (64);
    ASSERT_EQ (rig.voice.Release (&rig.info, 0), 1);
    rig.Render (64);
    // At most 290 points remain at the release, fewer than five blocks, and one block has already
    // been rendered by now, so the bound leaves some slack.
    int blocks = 0;
    while (rig.voice.GetState() != MSynVoice::kFree && blocks < 100)
    {
        rig.Render (64);
        ++blocks;
    }
    EXPECT_LE (blocks, 6); // past the loop and through the last 280 samples, not the release
}

TEST (MSynVoiceWtbl, GmBankSampleSoundsAtItsRootKey)
{
    MWtblReader reader;
    // The test needs this bank installed on the machine and fails without it.
    ASSERT_EQ (reader.Open ("/usr/share/sounds/sf2/TimGM6mb.sf2"), SYN_OK);
    MSynRegionsWtbl set;
    ASSERT_EQ (set.Initialize(), SYN_OK);
    ASSERT_EQ (set.Load (&reader, 0, 0, 73, 0), SYN_OK); // flute: a plain fundamental
    // Takes the first looping region that accepts its own root key at velocity 100. It then plays
    // without transposition and sounds for as long as the measurement needs.
    const MSynRegionWtbl* region = nullptr;
    for (int i = 0; i < set.GetCount() && region == nullptr; ++i)
    {
        const MSynRegionWtbl* r = set.GetRegion (i);
        if (r->m_rootKey >= 0 && MSynRegionsWtbl::Accepts (*r, r->m_rootKey, 100) == SYN_OK && r->m_loopMode != 0)
            region = r;
    }
    ASSERT_NE (region, nullptr);

    constexpr int kOrder = 16, kSize = 1 << kOrder;
    MSynVoiceWtbl voice (2, 4);
    ASSERT_EQ (voice.Initialize(), SYN_OK);
    voice.SetSampleRate (44100.0f);
    voice.SetBlockSize (512);
    MSynVoiceInfo info;
    info.m_key = (uint8_t) region->m_rootKey;
    voice.StartRegion (&info, region);
    // The 4096 extra samples let the attack pass before the analysed stretch. The total of 69632
    // is 136 whole blocks of 512, so the last block fits the buffers.
    std::vector<float> left (kSize + 4096, 0.0f), right (kSize + 4096, 0.0f);
    for (int done = 0; done < (int) left.size(); done += 512)
    {
        float* b[4] = { left.data() + done, right.data() + done, nullptr, nullptr };
        ASSERT_EQ (voice.RenderVoice (b, 512), 0);
    }
    // The JUCE transform works in place and needs twice as many floats as it has points.
    std::vector<float> fft (2 * kSize, 0.0f);
    // A Hann window keeps leakage low and gives the peak a smooth top for the interpolation below.
    for (int i = 0; i < kSize; ++i)
        fft[(size_t) i] = left[(size_t) (i + 4096)] * (0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / kSize));
    juce::dsp::FFT (kOrder).performFrequencyOnlyForwardTransform (fft.data());

    const double expected = 440.0 * std::pow (2.0, (region->m_rootKey - 69) / 12.0);
    const double binHz = 44100.0 / kSize;
    // The range spans about half an octave to either side of the expected pitch, which leaves out
    // the second harmonic and anything an octave below. A bin is about 0.67 Hz wide.
    const int lo = (int) (expected * 0.7 / binHz), hi = (int) (expected * 1.4 / binHz);
    int peak = lo;
    for (int k = lo; k <= hi; ++k)
        if (fft[(size_t) k] > fft[(size_t) peak])
            peak = k;
    const float strongest = *std::max_element (fft.begin() + 1, fft.begin() + kSize / 2);
    EXPECT_GT (fft[(size_t) peak], 0.1f * strongest); // a real partial, not leakage
    const double a = fft[(size_t) peak - 1], b = fft[(size_t) peak], c = fft[(size_t) peak + 1];
    // Fits a parabola through the peak and its neighbours to find the top between bins. With a =
    // 1, b = 3 and c = 2 the offset is 0.5 * -1 / -3, about 0.17 bins towards c. The 1 % allowed
    // below is about 17 cents.
    const double measured = (peak + 0.5 * (a - c) / (a - 2 * b + c)) * binHz;
    EXPECT_NEAR (measured / expected, 1.0, 0.01) << "root key " << (int) region->m_rootKey << " measured " << measured;
}

TEST (MSynVoiceWtbl, TimeConversions)
{
    TVoiceRig rig;
    rig.Sample (std::vector<int16_t> (64, 0), 0, 64);
    rig.Start();
    const auto* t = MSynTimeTables::For (44100.0f);
    EXPECT_EQ (rig.voice.AttackTime (-64, 0), t->m_gsTime[0]); // 128 steps shorter clamps at 1 ms
    EXPECT_EQ (t->m_gsTime[0], 44);
    // Entry 64 is two seconds, 88200 samples at this rate, within half a percent.
    EXPECT_NEAR ((double) t->m_gsTime[64], 2.0 * 44100, 0.01 * 44100);
    EXPECT_EQ (rig.voice.DecayTime (0, 0, 0, 60, 0, 960), t->m_envTime[0]); // sustain 0 cB: shortest
    // The time is proportional to the third argument: halving 960 to 480 halves the result.
    const int64_t full = rig.voice.ReleaseTime (0, 1200, 960, 960);
    EXPECT_EQ (rig.voice.ReleaseTime (0, 1200, 480, 960), full / 2);
    // key scaling: a decay-key value of 100 shortens by 100 tc per key above 60
    EXPECT_EQ (rig.voice.EnvTime (6000 + 60 * 100, -128 * 100, 72), rig.voice.EnvTime (6000 - 1200));
    EXPECT_EQ (MSynVoiceWtblBase::VibDepthTable()[127], 600);
    // The table starts at -12000 cents, so index 12000 is unison. Steps have 14 fraction bits:
    // 16384 moves one source sample per output sample, and 1200 entries further on it is two.
    EXPECT_EQ (MSynVoiceWtblBase::PitchStepTable()[12000], 16384);
    EXPECT_EQ (MSynVoiceWtblBase::PitchStepTable()[12000 + 1200], 32768);
}

TEST (MSynVoiceWtbl, LegatoGlideReachesTheNewKey)
{
    TVoiceRig rig (256);
    // The ramp rises by 1 per source sample, so the difference between output samples shows the
    // playing speed directly.
    std::vector<int16_t> ramp;
    for (int i = 0; i < 30000; ++i)
        ramp.push_back ((int16_t) (i - 15000));
    rig.Sample (ramp);
    rig.info.m_portamentoOn = 1;
    rig.info.m_portamentoTime = 10;
    rig.info.m_portamentoSourceKey = 60; // from the same key: no glide at the start
    rig.Start (60);
    auto out = rig.Generate (16);
    EXPECT_EQ (out[15] - out[14], 1.0f);
    rig.info.m_key = 64;
    EXPECT_EQ (rig.voice.Retarget (&rig.info, 255, 255), 1);
    EXPECT_EQ (rig.voice.GetKey(), 64);
    // a note-off of a key the voice no longer plays concerns it without action
    EXPECT_EQ (rig.voice.Retarget (&rig.info, 60, 60), 1);
    // 5120 samples, about 116 ms, for the glide to finish. Even at the higher pitch this uses some
    // 6500 of the 30000 points, so the ramp does not run out.
    for (int k = 0; k < 20; ++k)
        rig.Generate (256);
    out = rig.Generate (64);
    // Four semitones are a factor of 1.26, so 63 output steps cover about 79.4 points; the
    // tolerance covers the oscillator rounding down to whole values.
    EXPECT_NEAR (out[63] - out[0], 63.0 * std::pow (2.0, 4.0 / 12.0), 1.0); // four semitones up
    // With portamento off the voice declines the new key, and it is up to the caller to start the
    // note another way.
    rig.info.m_portamentoOn = 0;
    EXPECT_EQ (rig.voice.Retarget (&rig.info, 255, 255), 0);
}

TEST (MSynVoiceWtbl, StealFadesOverTenMilliseconds)
{
    TVoiceRig rig (64);
    rig.Sample (std::vector<int16_t> (64, 16384), 0, 64);
    rig.Start();
    EXPECT_EQ (rig.voice.BeginSteal(), 0); // never rendered: freed at once
    EXPECT_EQ (rig.voice.GetState(), MSynVoice::kFree);
    rig.Start();
    rig.Render (64);
    // 441 samples are 10 ms at 44100 Hz. The return value tells the caller how long the fade
    // takes.
    EXPECT_EQ (rig.voice.BeginSteal(), 441);
    EXPECT_EQ (rig.voice.GetState(), MSynVoice::kReleasing);
    int rendered = 0;
    while (rig.Render (64) == 0)
        rendered += 64;
    EXPECT_EQ (rendered, 384); // 441 samples: the seventh block ends it
}

TEST (MSynVoiceWtbl, RateChangeTakesNewTables)
{
    TVoiceRig rig;
    rig.Sample (std::vector<int16_t> (64, 0), 0, 64);
    rig.voice.SetSampleRate (48000.0f);
    rig.Start();
    // -12000 timecents is 2^-10 s, or 0.98 ms, and would give about 47 samples; the 48 shows that
    // the 1 ms minimum of the new rate applies.
    EXPECT_EQ (rig.voice.AttackTime (0, -12000), 48);
    EXPECT_EQ (rig.voice.GetStealLength(), 480);
    rig.voice.SetSampleRate (44100.0f);
    EXPECT_EQ (rig.voice.AttackTime (0, -12000), 44);
}

TEST (MSynVoiceWtbl, SoundingVoicesFollowPartChanges)
{
    TVoiceRig rig (256);
    std::vector<int16_t> ramp;
    for (int i = 0; i < 30000; ++i)
        ramp.push_back ((int16_t) (i - 15000));
    rig.Sample (ramp);
    rig.Start();
    rig.Render (256);
    rig.info.m_pitch = 1200; // a bend of an octave reaches the sounding voice
    rig.voice.UpdatePitch (&rig.info);
    auto out = rig.Generate (16);
    EXPECT_EQ (out[15] - out[14], 2.0f);
    // The copy has the same fields but another address, so the voice takes it for another part and
    // keeps its bend.
    MSynVoiceInfo other = rig.info;
    other.m_pitch = 0;
    rig.voice.UpdatePitch (&other); // another part's change leaves it alone
    out = rig.Generate (16);
    EXPECT_EQ (out[15] - out[14], 2.0f);

    EXPECT_EQ (rig.voice.GetBusAttenuation (0), 0);
    rig.info.m_busAtt[0] = 100;
    rig.info.m_busAtt[1] = 1000;
    rig.voice.UpdateBusGains (&rig.info);
    // The voice holds attenuation in eighths of a centibel: 100 becomes 800, 1000 is first limited
    // to 960 and becomes 7680, and a send at 0 shows its fixed 6 dB as 480.
    EXPECT_EQ (rig.voice.GetBusAttenuation (0), 800);
    EXPECT_EQ (rig.voice.GetBusAttenuation (1), 7680);
    EXPECT_EQ (rig.voice.GetBusAttenuation (2), 60 * 8);
}

namespace
{
// The oscillator as plainly as it can be written: a 64-bit phase with 14 fraction bits, one
// sample at a time, the loop wrapped at every sample.
struct TReferenceOscillator
{
    // Holds a reference, so the vector must outlive the oscillator and must not be replaced while
    // it is in use.
    const std::vector<int16_t>& data;
    int64_t loopStart, loopEnd; // loopEnd 0: no loop
    int64_t pos = 0, phase = 0;

    // Moves by the step stored in the previous call, then reads, then adds the step for the next
    // call. A pitch given for one sample therefore takes effect on the position of the following
    // one.
    float Next (int32_t cents)
    {
        pos += phase >> 14;
        phase &= 16383;
        const int64_t end = loopEnd > 0 ? loopEnd : (int64_t) data.size();
        // The remainder handles steps longer than the loop: with a loop from 10 to 20, position 43
        // becomes 10 + 33 % 10 = 13.
        if (loopEnd > 0 && pos >= end)
            pos = loopStart + (pos - loopStart) % (loopEnd - loopStart);
        // Past the end no step is added, so the position stays there and later calls return 0 as
        // well.
        if (pos >= end)
            return 0.0f;
        const int32_t s0 = data[(size_t) pos];
        // The last point of a loop is interpolated towards the loop start, and the last point of
        // an unlooped sample towards 0.
        const int32_t s1 = pos + 1 < end ? data[(size_t) pos + 1] : loopEnd > 0 ? data[(size_t) loopStart] : 0;
        // The largest difference, 65535, times the largest phase, 16383, still fits 32 bits. The
        // shift rounds down for negative values too, and the voice has to do the same for the
        // exact comparison to hold.
        const float out = (float) (s0 + (((s1 - s0) * (int32_t) phase) >> 14));
        const int32_t c = std::clamp (cents, MSynVoiceWtblBase::kPitchMin, MSynVoiceWtblBase::kPitchMax);
        phase += MSynVoiceWtblBase::PitchStepTable()[c - MSynVoiceWtblBase::kPitchMin];
        return out;
    }
};

// Full-range noise makes a position that is off by a single point almost certain to show.
std::vector<int16_t> Noise (size_t n)
{
    std::vector<int16_t> v (n);
    uint32_t r = 12345;
    for (auto& s : v)
    {
        r = r * 1664525u + 1013904223u;
        s = (int16_t) (r >> 16);
    }
    return v;
}
}

// Block by block the voice's oscillator gives exactly the plain oscillator's samples, on every
// road through it: steady and modulated pitch, looping and not, and steps so large that a
// block's phases no longer fit 32 bits.
TEST (MSynVoiceWtbl, OscillatorMatchesThePlainOscillator)
{
    struct Case
    {
        const char* name;
        int16_t cents;
        bool loop;
        bool vibrato;
        size_t length;
    };
    // Several lengths are chosen for what 6144 output samples use up. An octave down covers 3072
    // points and so crosses the end of 3000 in the last block; the top pitch moves 1024 points a
    // sample and ends in the third block. At 11000 cents a block advances the phase by about
    // 4.8e9, beyond 2^32.
    const Case cases[] = {
        { "unison, loop", 0, true, false, 3000 },
        { "fifth up, loop", 700, true, false, 3000 },
        { "octave down, no loop", -1200, false, false, 3000 },
        { "far up, no loop", 3000, false, false, 40000 },
        { "past 32 bits per block, loop", 11000, true, false, 600000 },
        { "top pitch, no loop", 12000, false, false, 1200000 },
        { "vibrato, loop", 300, true, true, 3000 },
        { "vibrato, no loop", -500, false, true, 60000 },
        { "vibrato past 32 bits, loop", 11500, true, true, 900000 },
    };
    constexpr int64_t kBlock = 512;
    constexpr int kBlocks = 12;
    std::vector<float> samples (kBlock);
    std::vector<int16_t> pitch (kBlock);
    int checked = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        TVoiceRig rig (kBlock);
        // The voice works in these buffers, which lets the test read its per-sample pitch as well
        // as its output.
        rig.voice.SetScratch (samples.data(), pitch.data());
        // The loop ends 7 points before the data does, so an oscillator that wrapped at the end of
        // the data instead would differ.
        const int64_t loopStart = (int64_t) c.length / 3;
        if (c.loop)
            rig.Sample (Noise (c.length), (int) loopStart, (int) c.length - 7);
        else
            rig.Sample (Noise (c.length));
        rig.region.m_pitchOffset = c.cents;
        rig.region.m_vibRateIndex = 100;
        rig.info.m_modulation = c.vibrato ? 127 : 0;
        rig.Start();
        TReferenceOscillator ref { rig.data, loopStart, c.loop ? (int64_t) c.length - 7 : 0 };
        for (int b = 0; b < kBlocks; ++b)
        {
            // The marker shows which road was taken: with vibrato the voice writes a pitch for
            // each sample and overwrites it, while steady pitch leaves the buffer alone.
            constexpr int16_t kUnwritten = INT16_MIN;
            std::fill (pitch.begin(), pitch.end(), kUnwritten);
            rig.voice.Generate (kBlock);
            ASSERT_EQ (pitch[0] != kUnwritten, c.vibrato) << "block " << b; // the road the case is for
            // The plain oscillator is fed the voice's own pitch curve, so the comparison tests the
            // oscillator and not the shape of the vibrato.
            for (int64_t i = 0; i < kBlock; ++i)
                ASSERT_EQ (samples[(size_t) i], ref.Next (c.vibrato ? pitch[(size_t) i] : c.cents)) << "block " << b << " sample " << i;
        }
        ++checked;
    }
    EXPECT_EQ (checked, (int) std::size (cases));
}
