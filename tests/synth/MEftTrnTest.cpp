/*
 * Renders ramps, envelopes and a triangle LFO into 16-bit buffers and compares them with
 * hand-worked values. The constructor argument is the number of fraction bits: a ramp adds a fixed
 * step to a wide accumulator and shifts it down for output. Envelopes and the LFO keep their place
 * between calls, so a stage may begin or end inside a block.
 */
#include "synth/MEftTrnEgVol.h"
#include "synth/MEftTrnLfo.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <vector>

TEST (MEftTrn, RampFirstSampleIsStart)
{
    MEftTrn ramp (8);
    ramp.StartRamp (0, 100, 0, 4);
    int16_t out[4];
    ramp.WriteRamp (out, 4);
    // 100 / 4 gives steps of 25; the target itself would be the fifth sample.
    EXPECT_EQ (std::vector<int16_t> (out, out + 4), (std::vector<int16_t> { 0, 25, 50, 75 }));
    EXPECT_EQ (ramp.GetCurrent(), 75);
    ramp.StartRamp (0, -100, 10, 4); // descending, with an offset
    ramp.WriteRamp (out, 4);
    EXPECT_EQ (std::vector<int16_t> (out, out + 4), (std::vector<int16_t> { 10, -15, -40, -65 }));
    ramp.SetOffset (20);
    ramp.WriteRamp (out, 1);
    // The ramp runs on past its four samples: the raw value is now -100, and the new offset makes
    // it -80.
    EXPECT_EQ (out[0], -80);
}

// Written and added ramps give the plain 64-bit ramp's values, whether a block's accumulator
// fits 32 bits, leaves them inside the block or never fits.
TEST (MEftTrn, RampsMatchTheWideRampAcrossBlocks)
{
    struct Case
    {
        const char* name;
        int64_t shift;
        int16_t from, to;
        int64_t samples;
    };
    // With shift 23, a signed 32-bit accumulator holds values below 256. The ramp from 200 gains
    // 0.2 per sample and crosses that near sample 280, inside the second block.
    const Case cases[] = {
        { "narrow, rising", 15, 0, 7680, 3000 },
        { "narrow, falling", 15, 7000, -500, 2500 },
        { "leaves 32 bits inside a block", 23, 200, 400, 1000 },
        { "beyond 32 bits, falling", 23, -12000, -30000, 1500 },
    };
    constexpr int64_t kBlock = 256;
    int checked = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        MEftTrn written (c.shift), added (c.shift);
        written.StartRamp (c.from, c.to, 0, c.samples);
        added.StartRamp (c.from, c.to, 0, c.samples);
        const int64_t step = written.m_step;
        // Starts one step early, because the loop adds the step before it takes a sample.
        int64_t acc = ((int64_t) c.from << c.shift) - step;
        // Only whole blocks are compared: 3000 samples give 11 of them, and the remainder is not
        // rendered.
        for (int64_t at = 0; at + kBlock <= c.samples; at += kBlock)
        {
            int16_t w[kBlock], a[kBlock];
            std::fill_n (a, kBlock, (int16_t) 3);
            written.WriteRamp (w, kBlock);
            added.AddRamp (a, kBlock);
            for (int64_t i = 0; i < kBlock; ++i)
            {
                acc += step;
                const int16_t expected = (int16_t) (acc >> c.shift);
                ASSERT_EQ (w[i], expected) << at + i;
                ASSERT_EQ (a[i], (int16_t) (expected + 3)) << at + i;
            }
            ASSERT_EQ (written.GetCurrent(), (int16_t) (acc >> c.shift));
        }
        ++checked;
    }
    EXPECT_EQ (checked, (int) std::size (cases));
}

TEST (MEftTrnEg, DelayAcrossBlocksThenAttack)
{
    MEftTrnEg eg (8);
    // Delay 10, attack 4: the delay ends two samples into the third block.
    eg.SetEnvelope (0, 100, 0, 10, 4, 0, 0, 0);
    std::vector<int16_t> all;
    for (int b = 0; b < 5; ++b)
    {
        int16_t out[4];
        eg.Render (out, 4);
        all.insert (all.end(), out, out + 4);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (all[(size_t) i], 0) << i;
    EXPECT_EQ (all[10], 0);  // the attack's first sample is its start
    EXPECT_EQ (all[11], 25);
    EXPECT_EQ (all[13], 75);
    EXPECT_EQ (all[14], 100); // sustain: the peak when the distance is 0
}

TEST (MEftTrnEg, StagesAndRelease)
{
    MEftTrnEg eg (8);
    eg.SetEnvelope (0, 1000, 50, 0, 0, 0, 0, 400);
    int16_t out[6];
    eg.Render (out, 3); // everything zero: straight to the sustain
    // Offset 50 plus peak 1000 minus the sustain distance 400.
    EXPECT_EQ (out[0], 50 + 600);
    eg.SetEnvelope (0, 1000, 0, 0, 2, 3, 4, 400);
    std::vector<int16_t> v (12);
    eg.Render (v.data(), 12);
    // Two samples of attack, three of hold, four of decay at 100 each, then the sustain. Each
    // stage opens with its start value, so 1000 appears four times.
    EXPECT_EQ (v, (std::vector<int16_t> { 0, 500, 1000, 1000, 1000, 1000, 900, 800, 700, 600, 600, 600 }));
    eg.StartRelease (0); // one sample
    // The return value counts the release samples; the rest of the buffer is cleared.
    EXPECT_EQ (eg.RenderRelease (out, 3), 1);
    EXPECT_EQ (out[0], 600);
    EXPECT_EQ (out[1], 0);
    EXPECT_EQ (out[2], 0);
}

TEST (MEftTrnEgVol, FinishedWhenSustainIsSilence)
{
    MEftTrnEgVol eg;
    eg.SetEnvelope (0, 0, 0, 0, 10, 7680);
    int16_t out[16];
    // Eight of the ten decay samples leave the envelope running. The next call passes the end and
    // sets the flag, which a new SetEnvelope clears again.
    eg.Render (out, 8);
    EXPECT_EQ (eg.m_finished, 0);
    eg.Render (out, 8);
    EXPECT_EQ (eg.m_finished, 1);

    eg.SetEnvelope (100, 0, 0, 0, 10, 0); // no distance: full level held
    eg.Render (out, 16);
    EXPECT_EQ (out[15], 100);
    EXPECT_EQ (eg.m_finished, 0);

    eg.SetEnvelope (0, 0, 1280, 0, 0, 0); // attack follows the table, one entry per sample
    std::vector<int16_t> v (1280);
    eg.Render (v.data(), 1280);
    EXPECT_EQ (v[0], gEgVolAttackTable[0]);
    EXPECT_EQ (v[639], gEgVolAttackTable[639]);
    EXPECT_EQ (v[1279], 0);
}

TEST (MEftTrnLfo, TriangleCycleAndStop)
{
    MEftTrnLfo lfo (8);
    lfo.Reset();
    lfo.SetQuarterPeriod (100);
    // 1000 over a quarter of 100 samples moves 10 per sample, and a full cycle takes 400.
    lfo.SetDepth (1000);
    std::vector<int16_t> v (402);
    lfo.Render (v.data(), 402);
    EXPECT_EQ (v[0], 0);
    EXPECT_EQ (v[1], 10);
    EXPECT_EQ (v[100], 1000);
    EXPECT_EQ (v[300], -1000);
    EXPECT_EQ (v[400], 0);
    EXPECT_EQ (v[401], 10); // next cycle
    lfo.SetDepth (0);       // finishes this cycle, then stops
    std::vector<int16_t> w (500);
    lfo.Render (w.data(), 500);
    // 402 samples are gone, so w[0] is step 2 of the second cycle and w[98] its peak at step 100.
    // That cycle ends at w[398].
    EXPECT_EQ (w[98], 1000);
    EXPECT_FALSE (lfo.IsRunning());
    EXPECT_EQ (w[499], 0);
    std::vector<int16_t> add (4, 7);
    lfo.RenderAdd (add.data(), 4);
    EXPECT_EQ (add[3], 7);
}
