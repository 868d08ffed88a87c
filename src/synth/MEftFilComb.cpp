/*
 * Runs a comb filter whose feedback passes through a one-pole low-pass, so high frequencies die
 * away faster with each trip round the ring. The output is the delayed sample before that
 * low-pass.
 */
#include "synth/MEftFilComb.h"
#include <algorithm>

int32_t MEftFilComb::Reset()
{
    m_store = 0.0f;
    return MEftBuf::Reset();
}

template <bool add>
void MEftFilComb::Run (const float* x, float* y, int64_t n)
{
    if (m_buffer == nullptr || m_length > m_capacity)
    {
        // Without a usable ring, replacing must still give silence, while adding leaves the mix as
        // it is.
        if (! add)
            std::fill_n (y, std::max<int64_t> (n, 0), 0.0f);
        return;
    }
    float* buf = m_buffer.get();
    int64_t pos = m_position;
    float store = m_store;
    for (int64_t i = 0; i < n; ++i)
    {
        float d = buf[pos];
        if (IsTiny (d))
            d = 0.0f;
        // With damp 0.25 and an empty store, a delayed 1.0 leaves 0.75.
        store = store * m_damp + d * m_oneMinusDamp;
        if (IsTiny (store))
            store = 0.0f;
        buf[pos] = x[i] + store * m_feedback;
        if constexpr (add)
            y[i] += d;
        else
            y[i] = d;
        if (++pos >= m_length)
            pos = 0;
    }
    m_store = store;
    m_position = pos;
}

void MEftFilComb::ProcessAdd (float** in, float** out, int64_t n)
{
    Run<true> (in[0], out[0], n);
}

void MEftFilComb::ProcessReplace (float** in, float** out, int64_t n)
{
    Run<false> (in[0], out[0], n);
}
