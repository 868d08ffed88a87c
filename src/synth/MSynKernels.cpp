#include "synth/MSynKernels.h"
#include <bit>

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_ADDRESS__) \
    && ! defined(__SANITIZE_THREAD__)
#define SYN_KERNEL __attribute__ ((target_clones ("avx2", "default")))
#else
#define SYN_KERNEL
#endif

namespace
{
// A sample and its successor read as one 32-bit word: one load instead of two, which is what
// lets the compiler vectorise the interpolation (a gather of one word per sample).
// typedef, not using: clang drops the alignment attribute of an alias declaration
typedef uint32_t __attribute__ ((may_alias, aligned (2))) TSamplePair;
constexpr bool kPairReads = std::endian::native == std::endian::little;

inline float InterpolatePair (const int16_t* base, uint32_t phase)
{
    int32_t s0, s1;
    if constexpr (kPairReads)
    {
        const uint32_t w = *reinterpret_cast<const TSamplePair*> (base + (phase >> 14));
        s0 = (int16_t) (w & 0xFFFF);
        s1 = (int16_t) (w >> 16);
    }
    else
    {
        s0 = base[phase >> 14];
        s1 = base[(phase >> 14) + 1];
    }
    return (float) (s0 + (((s1 - s0) * (int32_t) (phase & 16383)) >> 14));
}

// The envelope's gain (one factor or one per sample) and then each bus's, in that order: the
// same rounding as scaling the block first.
template <int buses, bool perSample>
inline void MixInto (const float* __restrict s, const int16_t* __restrict att, const float* __restrict gain, float k,
                     float* const* out, const float* g, int64_t n)
{
    float* __restrict o0 = out[0];
    float* __restrict o1 = buses > 1 ? out[1] : nullptr;
    float* __restrict o2 = buses > 2 ? out[2] : nullptr;
    float* __restrict o3 = buses > 3 ? out[3] : nullptr;
    const float g0 = g[0], g1 = buses > 1 ? g[1] : 0.0f, g2 = buses > 2 ? g[2] : 0.0f, g3 = buses > 3 ? g[3] : 0.0f;
    for (int64_t i = 0; i < n; ++i)
    {
        const float x = s[i] * (perSample ? gain[att[i]] : k);
        o0[i] += x * g0;
        if constexpr (buses > 1)
            o1[i] += x * g1;
        if constexpr (buses > 2)
            o2[i] += x * g2;
        if constexpr (buses > 3)
            o3[i] += x * g3;
    }
}

template <bool perSample>
inline void MixAny (const float* s, const int16_t* att, const float* gain, float k, float* const* out, const float* g,
                    int32_t buses, int64_t n)
{
    switch (buses)
    {
        case 1: MixInto<1, perSample> (s, att, gain, k, out, g, n); break;
        case 2: MixInto<2, perSample> (s, att, gain, k, out, g, n); break;
        case 3: MixInto<3, perSample> (s, att, gain, k, out, g, n); break;
        case 4: MixInto<4, perSample> (s, att, gain, k, out, g, n); break;
        default: break;
    }
}
}

SYN_KERNEL void SynInterpolateSteady (const int16_t* base, float* __restrict out, int64_t n, uint32_t phase, uint32_t step)
{
    for (int64_t i = 0; i < n; ++i)
    {
        out[i] = InterpolatePair (base, phase);
        phase += step; // a 32-bit induction: a 64-bit one halves the vector's width
    }
}

SYN_KERNEL void SynInterpolateAt (const int16_t* base, float* __restrict out, const uint32_t* __restrict phases, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        out[i] = InterpolatePair (base, phases[i]);
}

SYN_KERNEL void SynMixScaled (const float* s, float k, float* const* out, const float* g, int32_t buses, int64_t n)
{
    MixAny<false> (s, nullptr, nullptr, k, out, g, buses, n);
}

SYN_KERNEL void SynMixGained (const float* s, const int16_t* att, const float* gain, float* const* out, const float* g,
                              int32_t buses, int64_t n)
{
    MixAny<true> (s, att, gain, 0.0f, out, g, buses, n);
}

SYN_KERNEL void SynWriteRamp (int16_t* __restrict out, int64_t n, int32_t acc, int32_t step, int32_t shift)
{
    for (int64_t i = 0; i < n; ++i)
    {
        acc += step;
        out[i] = (int16_t) (acc >> shift);
    }
}

SYN_KERNEL void SynAddRamp (int16_t* __restrict io, int64_t n, int32_t acc, int32_t step, int32_t shift)
{
    for (int64_t i = 0; i < n; ++i)
    {
        acc += step;
        io[i] = (int16_t) (io[i] + (acc >> shift));
    }
}
