/*
 * Turns a mono send into left and right reverb signals held in m_wet, then copies or adds them to
 * the caller's outputs. Reset creates, sizes and clears the filter blocks, while SetBlockSize
 * allocates the work buffers, so both must have succeeded before rendering gives sound. ProcessAdd
 * and ProcessReplace share RenderTo, which cuts the request into pieces that fit the work buffers
 * and passes each one through Render to RenderChunk. Both sides read the same input and differ
 * just in their delay lengths.
 */
#include "synth/MEftRev.h"
#include <new>
#include <cstring>
#include <algorithm>

namespace
{
constexpr float kCombMs[2][3] = { { 50.612244f, 67.619049f, 73.333336f }, { 61.043083f, 57.188210f, 83.764175f } };
// The right side's all-passes sit a few samples off the left's for stereo spread; each
// delay equals its capacity at 44100 Hz.
constexpr float kAllpassMs[2][4] = { { 12.607710f, 10.0f, 7.732426f, 5.102041f },
                                     { 11.972789f, 9.365079f, 7.097506f, 4.467120f } };
constexpr int64_t kComb44k[2][3] = { { 2232, 2982, 3234 }, { 2692, 2522, 3694 } };
constexpr int64_t kAllpass44k[2][4] = { { 556, 441, 341, 225 }, { 528, 413, 313, 197 } };
constexpr int64_t kPreDelayCapacity = 19200; // 200 ms at 96 kHz

// Scales a capacity given in samples at 44.1 kHz to 96 kHz, dropping the fraction: 2232 * 96000 /
// 44100 gives 4858. Multiplying first in 64 bits keeps the precision that dividing first would
// lose.
int64_t At96k (int64_t samples44k)
{
    return samples44k * 96000 / 44100;
}

// Keeps an object that already exists, so a repeated Reset reuses the blocks. A failed allocation
// comes back as an error code instead of an exception.
template <typename T>
int32_t Create (std::unique_ptr<T>& p)
{
    if (p == nullptr)
        p.reset (new (std::nothrow) T());
    return p != nullptr ? SYN_OK : SYN_NO_OBJECT;
}
}

MEftRev::MEftRev() : MEftBase (1, 2) {}
MEftRev::~MEftRev() = default;

int32_t MEftRev::Reset()
{
    int32_t err = SYN_OK;
    // Keeps the first error and returns false from then on. The && chains and loop conditions then
    // stop, so no later block is touched after a failure.
    auto step = [&err] (int32_t r) { if (err == SYN_OK) err = r; return err == SYN_OK; };
    for (int s = 0; s < 2 && err == SYN_OK; ++s)
        if (step (Create (m_preDelay[s])) && step (m_preDelay[s]->SetCapacity (kPreDelayCapacity))
            && step (m_preDelay[s]->Reset()))
            m_preDelay[s]->SetDelayMs (m_preDelayMs[s]);
    for (int i = 0; i < 3 && err == SYN_OK; ++i)
        for (int s = 0; s < 2 && err == SYN_OK; ++s)
            if (step (Create (m_combs[s][i])) && step (m_combs[s][i]->SetCapacity (At96k (kComb44k[s][i])))
                && step (m_combs[s][i]->Reset()))
                m_combs[s][i]->SetDelayMs (kCombMs[s][i]);
    for (int i = 0; i < 4 && err == SYN_OK; ++i)
        for (int s = 0; s < 2 && err == SYN_OK; ++s)
            if (step (Create (m_allpasses[s][i])) && step (m_allpasses[s][i]->SetCapacity (At96k (kAllpass44k[s][i])))
                && step (m_allpasses[s][i]->Reset()))
            {
                m_allpasses[s][i]->SetDelayMs (kAllpassMs[s][i]);
                m_allpasses[s][i]->SetFeedback (0.5f);
            }
    if (err != SYN_OK)
        return err;
    // Past the error check every comb exists, so the loop dereferences them without a test. The
    // work buffers come from SetBlockSize and may still be null here.
    for (int s = 0; s < 2; ++s)
    {
        if (m_preDelayed[s] != nullptr)
            std::fill_n (m_preDelayed[s].get(), m_blockSize, 0.0f);
        if (m_wet[s] != nullptr)
            std::fill_n (m_wet[s].get(), m_blockSize, 0.0f);
        for (auto& c : m_combs[s])
        {
            c->SetFeedback (m_combFeedback);
            c->SetDamp (m_combDamp);
        }
    }
    return MEftBase::Reset();
}

// Passes the rate on to the blocks that exist at the time of the call. Unlike Reset it carries on
// after an error, so the remaining blocks still get the new rate, and the first error is returned.
int32_t MEftRev::SetSampleRate (float rate)
{
    m_sampleRate = rate;
    int32_t err = SYN_OK;
    auto apply = [&] (MEftBase* b) { if (b != nullptr) { const int32_t r = b->SetSampleRate (rate); if (err == SYN_OK) err = r; } };
    apply (m_preDelay[0].get());
    apply (m_preDelay[1].get());
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s)
            apply (m_combs[s][i].get());
    for (int i = 0; i < 4; ++i)
        for (int s = 0; s < 2; ++s)
            apply (m_allpasses[s][i].get());
    return err;
}

int32_t MEftRev::SetBlockSize (int64_t size)
{
    if (size < 1)
        size = 1024;
    const bool have = m_preDelayed[0] && m_preDelayed[1] && m_wet[0] && m_wet[1];
    // An unchanged size with all four buffers present skips the allocation and keeps their
    // contents. A failed allocation leaves a null pointer behind, so the next call allocates all
    // four again, even for the same size.
    if (! have || size != m_blockSize)
    {
        for (auto* buf : { &m_preDelayed[0], &m_preDelayed[1], &m_wet[0], &m_wet[1] })
        {
            buf->reset (new (std::nothrow) float[(size_t) size]);
            if (*buf == nullptr)
                return SYN_NO_BUFFER;
            std::fill_n (buf->get(), size, 0.0f);
        }
    }
    m_blockSize = size;
    for (int s = 0; s < 2; ++s)
        if (m_preDelay[s])
            m_preDelay[s]->SetBlockSize (size);
    for (int s = 0; s < 2; ++s)
    {
        for (auto& c : m_combs[s])
            if (c)
                c->SetBlockSize (size);
        for (auto& a : m_allpasses[s])
            if (a)
                a->SetBlockSize (size);
    }
    return SYN_OK;
}

// Runs one piece of at most m_blockSize samples: input to m_preDelayed, through the combs into
// m_wet, then through the all-passes in place. The caller must have checked that blocks and
// buffers exist.
void MEftRev::RenderChunk (const float* in, int64_t n)
{
    float* input[1] = { const_cast<float*> (in) };
    float* pre[2][1] = { { m_preDelayed[0].get() }, { m_preDelayed[1].get() } };
    float* wet[2][1] = { { m_wet[0].get() }, { m_wet[1].get() } };
    for (int s = 0; s < 2; ++s)
        m_preDelay[s]->ProcessReplace (input, pre[s], n);
    // Comb 0 has to run first because it overwrites m_wet. Combs 1 and 2 add to its result; in
    // another order the overwrite would wipe out their share, and without it the previous piece
    // would stay in the sum.
    for (int s = 0; s < 2; ++s)
        m_combs[s][0]->ProcessReplace (pre[s], wet[s], n);
    for (int i = 1; i < 3; ++i)
        for (int s = 0; s < 2; ++s)
            m_combs[s][i]->ProcessAdd (pre[s], wet[s], n);
    // The all-passes are in series, each one reading what the one before left in m_wet, so they
    // must wait for the complete comb sum.
    for (int i = 0; i < 4; ++i)
        for (int s = 0; s < 2; ++s)
            m_allpasses[s][i]->ProcessInPlace (wet[s], n);
}

void MEftRev::Render (float** in, int64_t n)
{
    // Reset creates the blocks in a fixed order and stops at the first error, with the right
    // side's last all-pass at the end. Its presence therefore shows that the earlier blocks were
    // created. A piece longer than m_blockSize would overrun the work buffers.
    if (m_wet[0] == nullptr || m_combs[1][2] == nullptr || m_allpasses[1][3] == nullptr || n > m_blockSize)
        return;
    RenderChunk (in[0], n);
}

// Renders in chunks of at most one block and adds or copies each chunk's wet result.
template <bool kAdd>
void MEftRev::RenderTo (float** in, float** out, int64_t n)
{
    for (int64_t done = 0; done < n;)
    {
        // With a block size of 1024, a request for 2500 samples runs as 1024, 1024 and 452.
        const int64_t k = std::min (n - done, m_blockSize);
        float* chunk[1] = { in[0] + done };
        Render (chunk, k);
        // Render returns nothing when it gives up, so its conditions are tested again here before
        // m_wet is read. On this exit the outputs keep what they held.
        if (m_wet[0] == nullptr || m_allpasses[1][3] == nullptr)
            return;
        if constexpr (kAdd)
        {
            const float* wl = m_wet[0].get();
            const float* wr = m_wet[1].get();
            for (int64_t i = 0; i < k; ++i)
            {
                out[0][done + i] += wl[i];
                out[1][done + i] += wr[i];
            }
        }
        else
        {
            std::memcpy (out[0] + done, m_wet[0].get(), (size_t) k * sizeof (float));
            std::memcpy (out[1] + done, m_wet[1].get(), (size_t) k * sizeof (float));
        }
        done += k;
    }
}

void MEftRev::ProcessAdd (float** in, float** out, int64_t n)
{
    RenderTo<true> (in, out, n);
}

void MEftRev::ProcessReplace (float** in, float** out, int64_t n)
{
    RenderTo<false> (in, out, n);
}
