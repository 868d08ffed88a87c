/*
 * Default behaviour of a DSP block: the setters just store their value, and Reset passes the
 * stored values through the virtual setters again, so that a derived block recomputes whatever
 * depends on them.
 */
#include "synth/MEftBase.h"
#include <cstring>
#include <algorithm>

int32_t MEftBase::Reset()
{
    BeginUpdate();
    int32_t err = SetSampleRate (m_sampleRate);
    if (err == SYN_OK)
        err = SetBlockSize (m_blockSize);
    BeginUpdate();
    EndUpdate();
    return err;
}

int32_t MEftBase::SetSampleRate (float rate)
{
    m_sampleRate = rate;
    return SYN_OK;
}

int32_t MEftBase::SetBlockSize (int64_t size)
{
    m_blockSize = size;
    return SYN_OK;
}

void MEftBase::ProcessAdd (float** in, float** out, int64_t n)
{
    std::memcpy (out[0], in[0], (size_t) std::max<int64_t> (n, 0) * sizeof (float));
}

void MEftBase::ProcessReplace (float** in, float** out, int64_t n)
{
    // A negative count is raised to 0, as the cast to size_t would make it huge.
    std::memcpy (out[0], in[0], (size_t) std::max<int64_t> (n, 0) * sizeof (float));
}
