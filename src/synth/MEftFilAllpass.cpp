/*
 * Runs an all-pass over the inherited ring: the delayed sample minus the input goes out, and the
 * input plus the scaled delayed sample goes back in. With feedback 0.5, an impulse of 1 yields -1
 * at once, 1 after one ring length and 0.5 after two.
 */
#include "synth/MEftFilAllpass.h"

// mode 0 add, 1 replace, 2 in place add, 3 in place
template <int mode>
void MEftFilAllpass::Run (const float* x, float* y, int64_t n)
{
    if (m_buffer == nullptr || m_length > m_capacity)
        return;
    float* buf = m_buffer.get();
    int64_t pos = m_position;
    for (int64_t i = 0; i < n; ++i)
    {
        float d = buf[pos];
        if constexpr (mode < 2)
            if (IsTiny (d))
                d = 0.0f;
        const float in = x[i];
        buf[pos] = in + d * m_feedback;
        if constexpr (mode == 0)
            y[i] += d - in;
        else if constexpr (mode == 2)
            y[i] = (d - in) + in;
        else
            y[i] = d - in;
        if (++pos >= m_length)
            pos = 0;
    }
    m_position = pos;
}

void MEftFilAllpass::ProcessAdd (float** in, float** out, int64_t n)
{
    Run<0> (in[0], out[0], n);
}

void MEftFilAllpass::ProcessReplace (float** in, float** out, int64_t n)
{
    Run<1> (in[0], out[0], n);
}

void MEftFilAllpass::ProcessInPlace (float** io, int64_t n)
{
    Run<3> (io[0], io[0], n);
}
