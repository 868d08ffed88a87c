/*
 * Produces straight-line ramps of int16 levels from a 64-bit fixed-point accumulator that carries
 * the position from block to block. StartRamp sets the accumulator and step; WriteRamp and AddRamp
 * then advance them by n samples per call, without checking m_remaining, so the caller counts the
 * length.
 */
#include "synth/MEftTrn.h"
#include "synth/MSynKernels.h"
#include <cstdlib>

namespace
{
bool Narrow (int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
}

// The values move in one direction, so if the first and last fit 32 bits, those between do too.
bool MEftTrn::FitsNarrow (int64_t acc, int64_t step, int64_t n)
{
    return n > 0 && Narrow (acc) && Narrow (step) && Narrow (acc + step * n);
}

void MEftTrn::SetOffset (int16_t v)
{
    const int32_t d = v - m_offset;
    m_accumulator += (int64_t) d << m_shift;
    m_rampStart = (int16_t) (m_rampStart + d);
    m_rampEnd = (int16_t) (m_rampEnd + d);
    m_offset = v;
}

void MEftTrn::StartRamp (int16_t from, int16_t to, int16_t offset, int64_t samples)
{
    const int16_t start = (int16_t) (from + offset);
    const int16_t end = (int16_t) (to + offset);
    m_offset = offset;
    m_rampStart = start;
    m_rampEnd = end;
    m_remaining = samples;
    m_descending = end < start;
    if (samples >= 1)
    {
        m_step = ((int64_t) std::abs (end - start) << m_shift) / samples;
        if (m_descending)
            m_step = -m_step;
    }
    else
        m_remaining = 0;
    // The loops add the step before they write, so starting one step early makes the first sample
    // equal start. From 0 to 100 over 4 samples with shift 0, the step is 25 and the output 0, 25,
    // 50, 75; the end level itself is not reached.
    m_accumulator = ((int64_t) start << m_shift) - m_step;
    m_current = start;
}

void MEftTrn::WriteRamp (int16_t* out, int64_t n)
{
    int64_t acc = m_accumulator;
    const int64_t step = m_step, shift = m_shift;
    if (FitsNarrow (acc, step, n))
    {
        SynWriteRamp (out, n, (int32_t) acc, (int32_t) step, (int32_t) shift);
        acc += step * n;
        // The kernel has done the whole block, so the scalar loop below has nothing left.
        n = 0;
    }
    for (int64_t i = 0; i < n; ++i)
    {
        acc += step;
        out[i] = (int16_t) (acc >> shift);
    }
    m_accumulator = acc;
    m_current = (int16_t) (acc >> shift);
}

void MEftTrn::AddRamp (int16_t* io, int64_t n)
{
    int64_t acc = m_accumulator;
    const int64_t step = m_step, shift = m_shift;
    if (FitsNarrow (acc, step, n))
    {
        SynAddRamp (io, n, (int32_t) acc, (int32_t) step, (int32_t) shift);
        acc += step * n;
        n = 0;
    }
    for (int64_t i = 0; i < n; ++i)
    {
        acc += step;
        io[i] = (int16_t) (io[i] + (acc >> shift));
    }
    m_accumulator = acc;
    m_current = (int16_t) (acc >> shift);
}
