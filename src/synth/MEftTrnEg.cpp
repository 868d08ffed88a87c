/*
 * Renders an envelope block by block, with each stage time counting down to zero as its samples
 * are written. SetEnvelope loads the times and levels, Render runs delay to sustain, and
 * StartRelease followed by RenderRelease takes the level back to m_initial. The linear stages use
 * the base class's single ramp, so each must be started at the moment the stage before it ends.
 */
#include "synth/MEftTrnEg.h"
#include <algorithm>

void MEftTrnEg::SetEnvelope (int16_t initial, int16_t peak, int16_t offset, int64_t delay, int64_t attack,
                             int64_t hold, int64_t decay, int16_t sustainDistance)
{
    m_offset = offset;
    m_initial = initial;
    m_peak = peak;
    m_delay = delay;
    m_attack = attack;
    m_hold = hold;
    m_decay = decay;
    m_release = 0;
    // The peak may lie below the initial level, as with attenuations: initial 7680, peak 0 and
    // distance 1000 give a sustain of 1000.
    m_sustain = (int16_t) (peak < initial ? peak + sustainDistance : peak - sustainDistance);
    m_current = (int16_t) (offset + initial);
    // With a delay pending, RenderStages starts the first ramp when the delay runs out. With a
    // hold and no attack, the decay ramp waits for the end of the hold.
    if (delay < 1)
    {
        if (attack > 0)
            StartRamp (initial, peak, offset, attack);
        else if (hold < 1 && decay > 0)
            StartRamp (peak, m_sustain, offset, decay);
    }
}

// Falls through the stages, so one block can span several. With delay 10, attack 20, no hold,
// decay 100 and n = 64, it writes 10 initial samples, 20 of attack and 34 of decay, leaving
// m_decay at 66.
void MEftTrnEg::RenderStages (int16_t* out, int64_t n, const int16_t* attackTable, int64_t* attackAcc, int64_t attackStep)
{
    int64_t i = 0;
    if (m_delay > 0)
    {
        const int16_t v = (int16_t) (m_offset + m_initial);
        const int64_t k = std::min (n, m_delay);
        std::fill_n (out, k, v);
        i = k;
        m_delay -= k;
        m_current = v;
        if (m_delay > 0)
            return;
        m_delay = 0;
        if (m_attack > 0)
            StartRamp (m_initial, m_peak, m_offset, m_attack);
        else if (m_hold < 1 && m_decay > 0)
            StartRamp (m_peak, m_sustain, m_offset, m_decay);
    }
    if (m_attack > 0 && i < n)
    {
        const int64_t k = std::min (n - i, m_attack);
        if (attackTable != nullptr)
        {
            int64_t acc = *attackAcc;
            const int64_t shift = m_shift;
            const int16_t offset = m_offset;
            for (int64_t j = 0; j < k; ++j)
            {
                acc += attackStep;
                out[i + j] = (int16_t) (attackTable[std::min<int64_t> (acc >> shift, 1279)] + offset);
            }
            *attackAcc = acc;
            // The table path does not advance m_accumulator, so the current level is taken from
            // the last sample written.
            m_current = out[i + k - 1];
        }
        else
            WriteRamp (out + i, k);
        i += k;
        m_attack -= k;
        if (m_attack > 0)
            return;
        // Done even when the attack ends exactly with the block, so that the next call finds the
        // decay ramp ready.
        if (m_hold < 1 && m_decay > 0)
            StartRamp (m_peak, m_sustain, m_offset, m_decay);
    }
    if (m_hold > 0 && i < n)
    {
        const int16_t v = (int16_t) (m_offset + m_peak);
        const int64_t k = std::min (n - i, m_hold);
        std::fill_n (out + i, k, v);
        m_current = v;
        i += k;
        m_hold -= k;
        if (m_hold > 0)
            return;
        if (m_decay > 0)
            StartRamp (m_peak, m_sustain, m_offset, m_decay);
    }
    if (m_decay > 0 && i < n)
    {
        const int64_t k = std::min (n - i, m_decay);
        WriteRamp (out + i, k);
        i += k;
        m_decay -= k;
        if (m_decay > 0)
            return;
    }
    if (i < n)
    {
        const int16_t v = (int16_t) (m_offset + m_sustain);
        std::fill_n (out + i, n - i, v);
        m_current = v;
    }
}

void MEftTrnEg::Render (int16_t* out, int64_t n)
{
    RenderStages (out, n, nullptr, nullptr, 0);
}

void MEftTrnEg::StartRelease (int64_t samples)
{
    m_release = std::max<int64_t> (samples, 1);
    // StartRamp adds the offset again, so it is taken off the current level first. The release
    // thus begins at the level last produced, whichever stage that came from.
    StartRamp ((int16_t) (m_current - m_offset), m_initial, m_offset, m_release);
}

int32_t MEftTrnEg::RenderRelease (int16_t* out, int64_t n)
{
    if (n < m_release)
    {
        WriteRamp (out, n);
        m_release -= n;
        return 0;
    }
    // Zero once the release is over, so further calls fill the whole block with the target and
    // return 1 again.
    const int64_t k = std::max<int64_t> (m_release, 0);
    WriteRamp (out, k);
    // The ramp stops a step short of its end: hold the target itself from here on.
    const int16_t v = (int16_t) (m_offset + m_initial);
    std::fill_n (out + k, n - k, v);
    m_current = v;
    m_release = 0;
    return 1;
}
