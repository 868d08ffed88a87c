/*
 * Checks the filter's coefficient tables, its index clamping and its output against TPlainFilter,
 * a sample-by-sample reference that reads the same cutoff and resonance tables. The cutoff comes
 * either from a fixed index or, when m_stream is set, from one stream value per sample, limited to
 * 127 before the lookup. The last test looks at the attack table of the volume envelope instead.
 */
#include "synth/MEftFilSvLpGs.h"
#include "synth/MEftTrnEgVol.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

TEST (MEftFilSvLpGs, CutoffTablesPerRate)
{
    const float* t = MEftFilSvLpGs::GsCutoffTable (44100.0f);
    EXPECT_NEAR (t[64], 0.062383f, 1e-5f);
    EXPECT_NEAR (t[96], 0.409963f, 1e-5f);
    EXPECT_NEAR (t[0], 0.001425f, 1e-5f);
    // From index 112 up the filter is fully open, which is why the threshold case of the
    // comparison test switches between 111 and 112.
    for (int i = 112; i < 128; ++i)
        EXPECT_FLOAT_EQ (t[i], 1.0f) << i;
    // The second argument is a floor in Hz: 2 pi 100 / 44100 = 0.01425. Lower entries are raised
    // to it, so index 38 still equals index 0.
    const float* voice = MEftFilSvLpGs::GsCutoffTable (44100.0f, 100.0f);
    EXPECT_NEAR (voice[0], 0.014247f, 1e-5f);
    EXPECT_FLOAT_EQ (voice[38], voice[0]);
    const float* t48 = MEftFilSvLpGs::GsCutoffTable (48000.0f);
    // 2 sin (pi 7350 / 48000) = 0.92543; the same 7350 Hz gives 2 sin (pi / 6) = 1.0 at 44100.
    EXPECT_NEAR (t48[127], 0.925432f, 1e-5f);
    // Another rate leaves the first table as it was, and a second request shares it.
    EXPECT_NEAR (t[64], 0.062383f, 1e-5f);
    EXPECT_EQ (MEftFilSvLpGs::GsCutoffTable (48000.0f), t48);

    EXPECT_FLOAT_EQ (gGsQTable[0], 1.0f);
    EXPECT_FLOAT_EQ (gGsQTable[127], 0.1f);
}

TEST (MEftFilSvLpGs, IndicesClampAndFollowTheRate)
{
    MEftFilSvLpGs f;
    f.SetResonanceIndex (200);
    EXPECT_EQ (f.m_resonanceIndex, 127);
    EXPECT_FLOAT_EQ (f.m_q, 0.1f);
    f.SetResonanceIndex (-5);
    EXPECT_FLOAT_EQ (f.m_q, 1.0f);
    f.SetCutoffIndex (64);
    // The filter keeps the index and looks the coefficient up again for the new rate.
    f.SetSampleRate (48000.0f);
    EXPECT_EQ (f.m_cutoffIndex, 64);
    EXPECT_FLOAT_EQ (f.m_f, MEftFilSvLpGs::GsCutoffTable (48000.0f)[64]);

    // A stream value of 300 selects index 127, again and again.
    f.SetSampleRate (44100.0f);
    f.SetCutoffIndex (10);
    std::vector<int16_t> stream (8, 300);
    std::vector<float> x (8, 1.0f);
    f.m_stream = stream.data();
    float* io[1] = { x.data() };
    f.ProcessReplace (io, io, 8);
    EXPECT_EQ (f.m_cutoffIndex, 127);
    EXPECT_FLOAT_EQ (f.m_f, 1.0f);
}

TEST (MEftFilSvLpGs, ConstantInputSettles)
{
    MEftFilSvLpGs f;
    f.SetCutoffIndex (127); // f = 1.0 at 44100
    f.SetResonanceIndex (0);
    std::vector<float> x (2000, 0.5f), y (2000, 0.0f);
    float* i[1] = { x.data() };
    float* o[1] = { y.data() };
    f.ProcessReplace (i, o, 2000);
    EXPECT_NEAR (y.back(), 0.5f, 1e-5f);
}

// The filter step as written (low += f band; high = x - low - q band; band += f high), one
// sample at a time: the reference for the filter's faster forms.
struct TPlainFilter
{
    float low = 0, band = 0;
    // From rest with f = q = 1 and x = 0.5 this returns 0, then 0.5, and stays there. low has to
    // move first, with the band of the previous sample, or the output would come a sample early.
    float Step (float x, float f, float q)
    {
        low += f * band;
        const float high = x - low - q * band;
        band += f * high;
        return low;
    }
};

TEST (MEftFilSvLpGs, FastFormsFollowThePlainStep)
{
    struct Case
    {
        const char* name;
        int resonance;
        std::vector<int16_t> stream; // empty: the fixed index 127
        int16_t fixedIndex;
    };
    std::vector<int16_t> sweep, edge, saturated;
    for (int i = 0; i < 700; ++i)
    {
        sweep.push_back ((int16_t) (i < 300 ? 40 + i / 5 : 127)); // closed, opening, then held open
        edge.push_back ((int16_t) (i % 150 < 75 ? 111 : 112));     // across the open threshold
        saturated.push_back ((int16_t) (i % 3 == 0 ? 140 : 115 + i % 13)); // changing, yet all fully open
    }
    const Case cases[] = { { "open and flat", 0, {}, 127 },  { "open with resonance", 60, {}, 127 },
                           { "closed", 90, {}, 50 },         { "sweep, flat", 0, sweep, 0 },
                           { "sweep, resonant", 100, sweep, 0 }, { "threshold", 0, edge, 0 },
                           { "open past the table", 0, saturated, 0 } };
    const float* table = MEftFilSvLpGs::GsCutoffTable (44100.0f, 100.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MEftFilSvLpGs f;
        // Must equal the floor of the table fetched above, which the reference reads.
        f.m_minCutoff = 100.0f;
        f.Reset();
        f.SetResonanceIndex (c.resonance);
        f.SetCutoffIndex (c.fixedIndex);
        std::vector<float> x;
        for (int i = 0; i < 700; ++i)
            x.push_back ((float) (0.5 * std::sin (i * 0.3) + 0.3 * std::sin (i * 0.031) + ((i * 7919) % 13 - 6) * 0.01));
        // The filter overwrites y in place, so x keeps the input for the reference.
        std::vector<float> y = x;
        TPlainFilter plain;
        // Uneven call lengths, processed in place as the voice does.
        int64_t done = 0;
        // The lengths add up to 700. Neither filter is reset in between, so state lost at a call
        // boundary would show in the samples after it.
        for (int64_t n : { 1, 63, 64, 65, 2, 200, 305 })
        {
            // The stream pointer is set anew for each call, in step with the audio.
            f.m_stream = c.stream.empty() ? nullptr : c.stream.data() + done;
            float* io[1] = { y.data() + done };
            f.ProcessReplace (io, io, n);
            for (int64_t i = done; i < done + n; ++i)
            {
                const int index = c.stream.empty() ? c.fixedIndex : std::min<int> (c.stream[(size_t) i], 127);
                const float expected = plain.Step (x[(size_t) i], table[index], gGsQTable[(size_t) c.resonance]);
                ASSERT_NEAR (y[(size_t) i], expected, 2e-5f) << "sample " << i;
            }
            done += n;
        }
    }
}

TEST (MEftTrnEgVol, AttackTableEnds)
{
    EXPECT_EQ (gEgVolAttackTable[0], 4968);
    EXPECT_EQ (gEgVolAttackTable[1279], 0);
    // Neighbouring entries may repeat, but the table must not rise on its way to 0.
    for (int i = 1; i < 1280; ++i)
        ASSERT_LE (gEgVolAttackTable[i], gEgVolAttackTable[i - 1]);
}
