/*
 * Mixes a chorus into two outputs by reading two feedback rings at a position swept by a sine
 * oscillator, then writing the input plus a little of each tap back. Read and write positions
 * advance together, so their distance sets the mean delay and the oscillator moves the tap around
 * it. SetSampleRate derives the delay and sweep and restarts the positions; Reset also clears the
 * rings.
 */
#include "synth/MEftCho.h"
#include <cmath>
#include <algorithm>

MEftCho::MEftCho() : MEftBase (1, 2)
{
    std::fill_n (m_left, kRing, 0.0f);
    std::fill_n (m_right, kRing, 0.0f);
    SetSampleRate (m_sampleRate);
}

int32_t MEftCho::Reset()
{
    const int32_t err = MEftBase::Reset();
    if (err == SYN_OK)
    {
        std::fill_n (m_left, kRing, 0.0f);
        std::fill_n (m_right, kRing, 0.0f);
        m_feedback = 0.0610394f;
    }
    return err;
}

int32_t MEftCho::SetSampleRate (float r)
{
    if (r <= 0.0f)
        r = 44100.0f;
    m_sampleRate = r;
    m_delayMs = 14.992126f;
    // At 44100 Hz this is 661 samples, so reading starts at 4096 - 661 = 3435 while writing starts
    // at 0.
    m_delaySamples = std::min<int64_t> ((int64_t) (r * m_delayMs / 1000.0f), kRing - 1);
    m_write = 0;
    m_read = (int32_t) (kRing - m_delaySamples);
    m_lfoRate = 1.0f;
    m_rate = (int64_t) r;
    m_k = 2.0f * std::sin (3.1415927f * m_lfoRate / r);
    m_depthMs = 1.5f;
    // The oscillator's starting value is its amplitude in samples, about 66 at 44100 Hz.
    m_x = r * m_depthMs / 1000.0f;
    m_y = 0.0f;
    return SYN_OK;
}

void MEftCho::ProcessAdd (float** in, float** out, int64_t n)
{
    constexpr int32_t mask = kRing - 1;
    const int32_t rightOffset = (int32_t) (m_rate / 2);
    const float* x = in[0];
    float* outL = out[0];
    float* outR = out[1];
    float lx = m_x, ly = m_y;
    int32_t read = m_read, write = m_write;
    for (int64_t i = 0; i < n; ++i)
    {
        lx -= m_k * ly;
        // This uses the lx just updated; with the old value the oscillation would grow steadily.
        ly += m_k * lx;
        const int32_t e = (int32_t) ly;
        const int32_t base = read + e;
        float f = ly - (float) e;
        int32_t a0, a1;
        if (e >= 0)
        {
            a0 = 0;
            a1 = 1;
        }
        else
        {
            a0 = -1;
            a1 = 0;
            // The cast rounds towards zero, so negative offsets step back one sample: -2.25 gives
            // e = -2 and f = 0.75, between offsets -3 and -2.
            f += 1.0f;
        }
        const int32_t pL = base & mask;
        // At 44100 Hz the offset of 22050 wraps to 1570.
        const int32_t pR = (base + rightOffset) & mask;
        const float l0 = m_left[(pL + a0) & mask], l1 = m_left[(pL + a1) & mask];
        const float r0 = m_right[(pR + a0) & mask], r1 = m_right[(pR + a1) & mask];
        const float tapL = l0 + f * (l1 - l0);
        const float tapR = r0 + f * (r1 - r0);
        read = (read + 1) & mask;
        outL[i] += tapL;
        outR[i] += tapR;
        m_left[write] = tapL * m_feedback + x[i];
        m_right[write] = tapR * m_feedback + x[i];
        write = (write + 1) & mask;
    }
    m_x = lx;
    m_y = ly;
    m_read = read;
    m_write = write;
}
