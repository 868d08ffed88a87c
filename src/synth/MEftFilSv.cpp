/*
 * Filters sample by sample with two running states, low and band, whose values carry over between
 * calls until Reset clears them. The cut-off reaches the loop only as the coefficient m_f, which
 * SetCutoffHz derives and a rate change derives again.
 */
#include "synth/MEftFilSv.h"
#include <cmath>
#include <algorithm>

// Adding or replacing is chosen at compile time so the per-sample loop is the same for both.
template <bool kAdd>
void MEftFilSv::Run (const float* x, float* y, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
    {
        m_low += m_f * m_band;
        // Uses the low just updated and the band of the previous sample; this order is part of the
        // filter.
        m_high = x[i] * m_inputGain - m_low - m_q * m_band;
        m_band += m_f * m_high;
        if constexpr (kAdd)
            y[i] += m_low;
        else
            y[i] = m_low;
    }
}

MEftFilSv::MEftFilSv() : MEftBase (1, 1)
{
    SetCutoffHz (22050.0f);
}

float MEftFilSv::CutoffCoefficient (float hz, float rate, float minHz, float maxHz)
{
    if (rate <= 0.0f)
        return 1.0f;
    const float c = std::min (std::max (hz, minHz), maxHz);
    // At 44100 Hz the limit is 7350 Hz, where 2 sin(pi / 6) gives a coefficient of 1.
    return 2.0f * std::sin (3.1415927f * std::min (rate / 6.0f, c) / rate);
}

void MEftFilSv::SetCutoffHz (float hz)
{
    m_cutoff = hz;
    m_f = CutoffCoefficient (hz, m_sampleRate, m_minCutoff, m_maxCutoff);
}

int32_t MEftFilSv::SetSampleRate (float rate)
{
    m_sampleRate = rate;
    SetCutoffHz (m_cutoff);
    return SYN_OK;
}

int32_t MEftFilSv::Reset()
{
    m_band = m_low = m_high = 0.0f;
    return MEftBase::Reset();
}

void MEftFilSv::ProcessAdd (float** in, float** out, int64_t n)
{
    Run<true> (in[0], out[0], n);
}

void MEftFilSv::ProcessReplace (float** in, float** out, int64_t n)
{
    Run<false> (in[0], out[0], n);
}
