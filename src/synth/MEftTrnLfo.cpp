/*
 * Generates a triangle wave around m_offset as a chain of states: a held delay, a rise, a fall
 * twice as long, and a return to the centre. SetDepth turns the quarter period into a per-sample
 * step and wakes an idle LFO; Render and RenderAdd share Run, which moves through the states. The
 * owner sets the quarter period before the depth, because the step is derived from it.
 */
#include "synth/MEftTrnLfo.h"
#include "synth/MSynKernels.h"
#include <algorithm>

// Leaves the quarter period and magnitude alone. The delay is cleared, so the owner sets it after
// this call, and SetDepth is needed to start again.
void MEftTrnLfo::Reset()
{
    m_counter = 0;
    m_offset = 0;
    m_state = kOff;
    m_lfoAcc = 0;
    m_delaySamples = 0;
}

void MEftTrnLfo::StartCycle()
{
    m_counter = 0;
    m_segment = m_quarterPeriod;
    m_lfoStep = m_magnitude;
    // Starts each cycle from the exact centre, which also picks up the latest magnitude and
    // quarter period.
    m_lfoAcc = (int64_t) m_offset << m_shift;
    m_state = kRise;
}

void MEftTrnLfo::SetDepth (int16_t depth)
{
    m_magnitude = m_quarterPeriod >= 1 ? ((int64_t) depth << m_shift) / m_quarterPeriod : 0;
    if (m_state == kOff && m_magnitude != 0)
    {
        // StartCycle is used here to put the accumulator on the centre and clear the counter; the
        // state is then changed so that the delay comes first.
        StartCycle();
        m_state = kDelay;
    }
}

void MEftTrnLfo::SetOffset (int16_t v)
{
    // Shifts the running wave by the difference, so its phase and depth are kept.
    m_lfoAcc += (int64_t) (v - m_offset) << m_shift;
    m_offset = v;
}

// With depth 100, quarter period 4, shift 0 and offset 0, the step is 25: the rise gives 25 to
// 100, the fall 75 down to -100 in 8 samples, and the return -75 to 0.
template <bool add>
void MEftTrnLfo::Run (int16_t* io, int64_t n)
{
    // Whole runs of one segment at a time, so the inner loops are plain counted loops.
    const int64_t shift = m_shift;
    int64_t i = 0;
    while (i < n)
    {
        if (m_state == kOff)
        {
            if constexpr (! add)
                std::fill_n (io + i, n - i, m_offset);
            m_current = m_offset;
            return;
        }
        if (m_state == kDelay)
        {
            // Holds the centre for m_delaySamples + 1 samples, so even a delay of 0 gives one. The
            // lower bound of 1 keeps the loop moving if the owner shortens the delay below the
            // count already reached.
            const int64_t k = std::min (n - i, std::max<int64_t> (m_delaySamples + 1 - m_counter, 1));
            const int16_t v = (int16_t) (m_lfoAcc >> shift);
            for (int64_t j = i; j < i + k; ++j)
            {
                if constexpr (add)
                    io[j] = (int16_t) (io[j] + v);
                else
                    io[j] = v;
            }
            m_current = v;
            i += k;
            m_counter += k;
            if (m_counter > m_delaySamples)
            {
                if (m_magnitude == 0)
                    m_state = kOff;
                else
                    StartCycle();
            }
            continue;
        }
        const int64_t k = std::min (n - i, std::max<int64_t> (m_segment - m_counter, 1));
        int64_t acc = m_lfoAcc;
        const int64_t step = m_lfoStep;
        int64_t j = i;
        if (FitsNarrow (acc, step, k))
        {
            if constexpr (add)
                SynAddRamp (io + i, k, (int32_t) acc, (int32_t) step, (int32_t) shift);
            else
                SynWriteRamp (io + i, k, (int32_t) acc, (int32_t) step, (int32_t) shift);
            acc += step * k;
            j = i + k;
        }
        for (; j < i + k; ++j)
        {
            acc += step;
            if constexpr (add)
                io[j] = (int16_t) (io[j] + (acc >> shift));
            else
                io[j] = (int16_t) (acc >> shift);
        }
        m_lfoAcc = acc;
        m_current = (int16_t) (acc >> shift);
        i += k;
        m_counter += k;
        if (m_counter >= m_segment)
        {
            m_counter = 0;
            if (m_state == kRise)
            {
                m_state = kFall;
                // The fall crosses the centre to the opposite peak, two quarter periods away; the
                // halving below restores the length for the return.
                m_segment *= 2;
                m_lfoStep = -m_lfoStep;
            }
            else if (m_state == kFall)
            {
                m_state = kReturn;
                m_segment /= 2;
                m_lfoStep = -m_lfoStep;
            }
            else if (m_magnitude == 0)
                m_state = kOff;
            else
                StartCycle();
        }
    }
}

void MEftTrnLfo::RenderAdd (int16_t* io, int64_t n)
{
    Run<true> (io, n);
}

void MEftTrnLfo::Render (int16_t* out, int64_t n)
{
    Run<false> (out, n);
}
