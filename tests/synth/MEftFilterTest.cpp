#include "synth/MEftFilSvLpGs.h"
#include "synth/MEftTrnEgVol.h"
#include <gtest/gtest.h>
#include <vector>

TEST (MEftFilSvLpGs, CutoffTablesPerRate)
{
    const float* t = MEftFilSvLpGs::GsCutoffTable (44100.0f);
    EXPECT_NEAR (t[64], 0.062383f, 1e-5f);
    EXPECT_NEAR (t[96], 0.409963f, 1e-5f);
    EXPECT_NEAR (t[0], 0.001425f, 1e-5f);
    for (int i = 112; i < 128; ++i)
        EXPECT_FLOAT_EQ (t[i], 1.0f) << i;
    const float* voice = MEftFilSvLpGs::GsCutoffTable (44100.0f, 100.0f);
    EXPECT_NEAR (voice[0], 0.014247f, 1e-5f);
    EXPECT_FLOAT_EQ (voice[38], voice[0]);
    const float* t48 = MEftFilSvLpGs::GsCutoffTable (48000.0f);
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

TEST (MEftTrnEgVol, AttackTableEnds)
{
    EXPECT_EQ (gEgVolAttackTable[0], 4968);
    EXPECT_EQ (gEgVolAttackTable[1279], 0);
    for (int i = 1; i < 1280; ++i)
        ASSERT_LE (gEgVolAttackTable[i], gEgVolAttackTable[i - 1]);
}
