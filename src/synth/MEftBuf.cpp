/*
 * Delays a signal by reading each ring slot just before overwriting it with the new input, so a
 * sample comes out m_length samples after it went in. Capacity is what is allocated, length is the
 * part of it in use, and the position wraps at the length. Call SetCapacity before SetDelayMs,
 * because the length is cut to the capacity at that moment.
 */
#include "synth/MEftBuf.h"
#include <new>
#include <algorithm>

int32_t MEftBuf::SetCapacity (int64_t n)
{
    // The same size again only clears the ring, which avoids a new allocation.
    if (m_buffer != nullptr && n == m_capacity)
    {
        m_position = 0;
        std::fill_n (m_buffer.get(), m_capacity, 0.0f);
        return SYN_OK;
    }
    m_buffer.reset();
    m_capacity = 0;
    m_position = 0;
    if (n < 1)
        return SYN_BAD_ARG;
    m_buffer.reset (new (std::nothrow) float[(size_t) n]);
    if (m_buffer == nullptr)
        return SYN_NO_BUFFER;
    std::fill_n (m_buffer.get(), n, 0.0f);
    m_capacity = n;
    return SYN_OK;
}

int32_t MEftBuf::Reset()
{
    if (m_buffer == nullptr)
    {
        if (m_capacity < 1)
            return SYN_NO_BUFFER;
        m_buffer.reset (new (std::nothrow) float[(size_t) m_capacity]);
        if (m_buffer == nullptr)
            return SYN_NO_BUFFER;
    }
    std::fill_n (m_buffer.get(), m_capacity, 0.0f);
    m_position = 0;
    // The base reset calls the virtual SetSampleRate, which works out the length again from the
    // stored delay.
    return MEftBase::Reset();
}

int32_t MEftBuf::SetSampleRate (float rate)
{
    MEftBase::SetSampleRate (rate);
    SetDelayMs (m_delay);
    return SYN_OK;
}

void MEftBuf::SetDelayMs (float ms)
{
    // Delays are whole samples at 44.1 kHz written in ms: a float product a hair below the
    // whole number must not lose a sample.
    const int64_t samples = (int64_t) (m_sampleRate * ms / 1000.0f + 0.001f);
    const int64_t previous = m_length;
    // At 44100 Hz, 10 ms gives 441 samples. A zero or negative delay becomes 1, the shortest this
    // read-then-write ring can produce.
    m_length = samples > 0 ? std::min (samples, m_capacity) : 1;
    m_length = std::max<int64_t> (m_length, 1);
    m_delay = ms;
    // A shorter ring restarts at its beginning; after lengthening, the old position is still
    // inside.
    if (m_length < previous || m_position >= m_length)
        m_position = 0;
}

void MEftBuf::ProcessAdd (float** in, float** out, int64_t n)
{
    // The length can exceed the capacity after SetCapacity has shrunk the ring and before the
    // delay is set again; running then would index past the buffer.
    if (m_buffer == nullptr || m_length > m_capacity)
        return;
    float* buf = m_buffer.get();
    const float* x = in[0];
    float* y = out[0];
    int64_t pos = m_position;
    for (int64_t i = 0; i < n; ++i)
    {
        y[i] += buf[pos];
        buf[pos] = x[i];
        if (++pos >= m_length)
            pos = 0;
    }
    m_position = pos;
}

void MEftBuf::ProcessReplace (float** in, float** out, int64_t n)
{
    float* y = out[0];
    if (m_buffer == nullptr || m_length > m_capacity)
    {
        std::fill_n (y, std::max<int64_t> (n, 0), 0.0f);
        return;
    }
    float* buf = m_buffer.get();
    const float* x = in[0];
    int64_t pos = m_position;
    for (int64_t i = 0; i < n; ++i)
    {
        const float d = buf[pos];
        buf[pos] = x[i];
        y[i] = d;
        if (++pos >= m_length)
            pos = 0;
    }
    m_position = pos;
}
