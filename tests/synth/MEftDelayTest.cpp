/*
 * Feeds a unit impulse through a delay line and the effects that delay sound, and compares the
 * place and height of the echoes with hand-worked values. The small blocks take a capacity first,
 * then Reset, then a delay in milliseconds that becomes samples at 44100 unless another rate is
 * set. A delay written as n / 44.1 therefore means n samples.
 */
#include "synth/MEftFilComb.h"
#include "synth/MEftFilAllpass.h"
#include "synth/MEftRev.h"
#include "synth/MEftCho.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include <algorithm>

namespace
{
// The output starts at zero, so the adding form would give the same samples as the replacing one.
// n must be at least 1, since in[0] is always written.
template <typename Block>
std::vector<float> Impulse (Block& b, int64_t n, bool add = false)
{
    std::vector<float> in ((size_t) n, 0.0f), out ((size_t) n, 0.0f);
    in[0] = 1.0f;
    float* i[1] = { in.data() };
    float* o[1] = { out.data() };
    if (add)
        b.ProcessAdd (i, o, n);
    else
        b.ProcessReplace (i, o, n);
    return out;
}
}

TEST (MEftBuf, DelayLengthFromMilliseconds)
{
    MEftBuf buf;
    ASSERT_EQ (buf.SetCapacity (4000), SYN_OK);
    ASSERT_EQ (buf.Reset(), SYN_OK);
    buf.SetDelayMs (50.61224f);
    // 50.61224 ms is 2231.9998 samples and must still count as 2232, while the 220.5 at the end of
    // this test must give 220.
    EXPECT_EQ (buf.GetLength(), 2232);
    buf.SetDelayMs (0.0f);
    EXPECT_EQ (buf.GetLength(), 1);
    buf.SetDelayMs (1000.0f);
    EXPECT_EQ (buf.GetLength(), 4000); // cut to the capacity
    buf.SetSampleRate (22050.0f);      // the stored delay follows the rate
    // The requested 1000 ms are kept, not the cut length: they make 22050 samples, still over
    // 4000, whereas the cut length scaled to half the rate would be 2000.
    EXPECT_EQ (buf.GetLength(), 4000);
    buf.SetDelayMs (10.0f);
    EXPECT_EQ (buf.GetLength(), 220);
}

TEST (MEftBuf, OutputIsInputDelayedAndPositionRules)
{
    MEftBuf buf;
    ASSERT_EQ (buf.SetCapacity (64), SYN_OK);
    ASSERT_EQ (buf.Reset(), SYN_OK);
    buf.SetDelayMs (10.0f / 44.1f); // 10 samples
    ASSERT_EQ (buf.GetLength(), 10);
    const auto out = Impulse (buf, 25);
    // Sample 20 is one lap later and must be silent: a plain delay line has no feedback.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ (out[(size_t) i], i == 10 || i == 20 ? (i == 10 ? 1.0f : 0.0f) : 0.0f) << i;
    // 25 samples through a ring of 10 leave it at 25 mod 10 = 5. A ring of 3 has no place 5, hence
    // the return to 0 below.
    EXPECT_EQ (buf.GetPosition(), 5);
    buf.SetDelayMs (20.0f / 44.1f); // longer: keeps its place
    EXPECT_EQ (buf.GetPosition(), 5);
    buf.SetDelayMs (3.0f / 44.1f);  // shorter: starts over
    EXPECT_EQ (buf.GetPosition(), 0);
}

TEST (MEftFilComb, ImpulseReturnsEveryLengthHalved)
{
    MEftFilComb comb;
    ASSERT_EQ (comb.SetCapacity (16), SYN_OK);
    ASSERT_EQ (comb.Reset(), SYN_OK);
    comb.SetDelayMs (8.0f / 44.1f);
    comb.SetDamp (0.0f);
    comb.SetFeedback (0.5f);
    const auto out = Impulse (comb, 40);
    for (int i = 0; i < 40; ++i)
    {
        // Echo k, at sample 8k, has height 0.5^(k-1): 1 at 8, 0.5 at 16, 0.25 at 24. Sample 0 is
        // left out because the comb passes no direct signal.
        const float expected = (i > 0 && i % 8 == 0) ? std::ldexp (1.0f, -(i / 8 - 1)) : 0.0f;
        EXPECT_FLOAT_EQ (out[(size_t) i], expected) << i;
    }
}

TEST (MEftFilAllpass, ImpulseResponse)
{
    MEftFilAllpass ap;
    ASSERT_EQ (ap.SetCapacity (16), SYN_OK);
    ASSERT_EQ (ap.Reset(), SYN_OK);
    ap.SetDelayMs (5.0f / 44.1f);
    ASSERT_EQ (ap.GetLength(), 5);
    ap.SetFeedback (0.5f);
    const auto out = Impulse (ap, 16);
    // The direct sample comes out inverted at full height; the echoes then halve with each lap of
    // 5.
    EXPECT_FLOAT_EQ (out[0], -1.0f);
    EXPECT_FLOAT_EQ (out[5], 1.0f);
    EXPECT_FLOAT_EQ (out[10], 0.5f);
    EXPECT_FLOAT_EQ (out[15], 0.25f);
    for (int i : { 1, 4, 6, 9, 11 })
        EXPECT_EQ (out[(size_t) i], 0.0f);
}

TEST (MEftCho, DelaysAndTapOffsets)
{
    // rightDelay is delay minus offset, wrapped by 4096: 661 - 1570 + 4096 = 3187 and 719 - 3520 +
    // 4096 = 1295.
    struct Case { float rate; int64_t delay; int32_t offset; int64_t rightDelay; };
    for (const Case c : { Case { 44100.0f, 661, 1570, 3187 }, Case { 48000.0f, 719, 3520, 1295 } })
    {
        SCOPED_TRACE (c.rate);
        MEftCho cho;
        cho.SetSampleRate (c.rate);
        ASSERT_EQ (cho.Reset(), SYN_OK);
        EXPECT_EQ (cho.GetDelaySamples(), c.delay);
        EXPECT_EQ (cho.GetRightOffset(), c.offset);
        // The impulse comes back around each side's delay, moved at most by the 1.5 ms sweep.
        std::vector<float> in (4096, 0.0f), l (4096, 0.0f), r (4096, 0.0f);
        in[0] = 1.0f;
        float* i[1] = { in.data() };
        float* o[2] = { l.data(), r.data() };
        cho.ProcessAdd (i, o, 4096);
        auto peak = [] (const std::vector<float>& v) { return std::max_element (v.begin(), v.end()) - v.begin(); };
        // 66.15 samples at 44100 become 66 + 1 = 67; the extra one makes up for the dropped
        // fraction.
        const int64_t sweep = (int64_t) (c.rate * 1.5f / 1000.0f) + 1;
        EXPECT_NEAR ((double) peak (l), (double) c.delay, (double) sweep);
        EXPECT_NEAR ((double) peak (r), (double) c.rightDelay, (double) sweep);
        std::vector<float> untouched (8, 0.25f);
        float* u[2] = { untouched.data(), untouched.data() };
        // The replacing form must leave the output alone, so the 0.25 stays.
        cho.ProcessReplace (i, u, 8);
        EXPECT_EQ (untouched[3], 0.25f);
    }
}

TEST (MEftRev, FirstEchoAfterShortestCombAndFitsAt96k)
{
    MEftRev rev;
    ASSERT_EQ (rev.SetBlockSize (8192), SYN_OK);
    ASSERT_EQ (rev.Reset(), SYN_OK);
    ASSERT_EQ (rev.SetSampleRate (44100.0f), SYN_OK);
    std::vector<float> in (8192, 0.0f), l (8192, 0.0f), r (8192, 0.0f);
    in[0] = 1.0f;
    float* i[1] = { in.data() };
    float* o[2] = { l.data(), r.data() };
    rev.ProcessAdd (i, o, 8192);
    auto first = [] (const std::vector<float>& v) {
        return std::find_if (v.begin(), v.end(), [] (float x) { return x != 0.0f; }) - v.begin();
    };
    // The shortest comb decides the first nonzero sample, and the path adds one sample to its
    // 2232.
    EXPECT_EQ (first (l), 2232 + 1);
    EXPECT_EQ (first (r), 2522 + 1);

    // The higher rate lengthens the lines, which must still fit their buffers: 2232 x 96000 /
    // 44100 = 4858.8 gives 4858.
    ASSERT_EQ (rev.SetSampleRate (96000.0f), SYN_OK);
    for (int s = 0; s < 2; ++s)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_LE (rev.GetComb (s, k)->GetLength(), rev.GetComb (s, k)->GetCapacity());
        for (int k = 0; k < 4; ++k)
            EXPECT_LE (rev.GetAllpass (s, k)->GetLength(), rev.GetAllpass (s, k)->GetCapacity());
    }
    EXPECT_EQ (rev.GetComb (0, 0)->GetLength(), 4858);
}
