// The voice path's per-sample loops over one block: plain counted loops the compiler
// vectorises. On x86-64 builds with GCC each also has a copy for AVX2, with vectors twice as
// wide, chosen when the program loads; every copy gives the same result to the bit (no fused
// multiply-add). Audio thread; nothing allocates or locks.
#pragma once
#include <cstdint>

// Linear interpolation of 16-bit samples at the phases phase + i * step (14 fraction bits,
// counted from base) into out[0..n). The caller guarantees the last phase fits 32 bits and
// that base[(phase >> 14) + 1] is readable for every phase.
void SynInterpolateSteady (const int16_t* base, float* out, int64_t n, uint32_t phase, uint32_t step);
// The same at given phases.
void SynInterpolateAt (const int16_t* base, float* out, const uint32_t* phases, int64_t n);
// out[b][i] += (s[i] * k) * g[b] for buses b = 0..buses-1 (1..4, all distinct).
void SynMixScaled (const float* s, float k, float* const* out, const float* g, int32_t buses, int64_t n);
// The same with k = gain[att[i]] for each sample; the caller guarantees every att[i] indexes
// the (centred) table.
void SynMixGained (const float* s, const int16_t* att, const float* gain, float* const* out, const float* g, int32_t buses,
                   int64_t n);
// out[i] = (acc + (i + 1) * step) >> shift as 16 bits (a linear ramp in fixed point); AddRamp
// adds it to io instead. The caller guarantees both ends of the ramp fit 32 bits.
void SynWriteRamp (int16_t* out, int64_t n, int32_t acc, int32_t step, int32_t shift);
void SynAddRamp (int16_t* io, int64_t n, int32_t acc, int32_t step, int32_t shift);
