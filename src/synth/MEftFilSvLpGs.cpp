#include "synth/MEftFilSvLpGs.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include <memory>
#include <algorithm>

const std::array<float, 128> gGsQTable = [] {
    std::array<float, 128> t {};
    for (int i = 0; i < 128; ++i)
        t[(size_t) i] = (float) (127 - i) * 0.9f / 127.0f + 0.1f;
    return t;
}();

namespace
{
struct TCutoffTable
{
    float rate, minHz, maxHz;
    float f[128];
};

std::mutex gCutoffTablesLock;
std::vector<std::unique_ptr<TCutoffTable>> gCutoffTables; // never freed: a handful of rates per run
}

double MEftFilSvLpGs::GsCutoffTable2Freq (int32_t index)
{
    const float exponent = 1.0f + kGsCutoffCoef * (float) index / 127.0f;
    return std::pow (10.0, (double) exponent);
}

const float* MEftFilSvLpGs::GsCutoffTable (float rate, float minHz, float maxHz)
{
    std::lock_guard<std::mutex> lock (gCutoffTablesLock);
    for (const auto& t : gCutoffTables)
        if (t->rate == rate && t->minHz == minHz && t->maxHz == maxHz)
            return t->f;
    auto t = std::make_unique<TCutoffTable>();
    t->rate = rate;
    t->minHz = minHz;
    t->maxHz = maxHz;
    for (int i = 0; i < 128; ++i)
        t->f[i] = CutoffCoefficient ((float) GsCutoffTable2Freq (i), rate, minHz, maxHz);
    gCutoffTables.push_back (std::move (t));
    return gCutoffTables.back()->f;
}

MEftFilSvLpGs::MEftFilSvLpGs()
{
    SetSampleRate (m_sampleRate);
}

int32_t MEftFilSvLpGs::SetSampleRate (float rate)
{
    m_sampleRate = rate;
    // A reset at note start comes here too: only a real change looks the table up (and locks).
    if (m_cutoffTable == nullptr || rate != m_tableRate || m_minCutoff != m_tableMin || m_maxCutoff != m_tableMax)
    {
        m_cutoffTable = GsCutoffTable (rate, m_minCutoff, m_maxCutoff);
        m_tableRate = rate;
        m_tableMin = m_minCutoff;
        m_tableMax = m_maxCutoff;
    }
    const int32_t c = m_cutoffIndex, r = m_resonanceIndex;
    m_cutoffIndex = m_resonanceIndex = -1;
    if (c != -1)
        SetCutoffIndex (c);
    if (r != -1)
        SetResonanceIndex (r);
    return SYN_OK;
}

void MEftFilSvLpGs::SetCutoffIndex (int32_t index)
{
    m_cutoffIndex = std::min (std::max (index, 0), 127);
    m_f = m_cutoffTable[m_cutoffIndex];
}

void MEftFilSvLpGs::SetResonanceIndex (int32_t index)
{
    m_resonanceIndex = std::min (std::max (index, 0), 127);
    m_q = gGsQTable[(size_t) m_resonanceIndex];
}

int32_t MEftFilSvLpGs::Reset()
{
    m_stream = nullptr;
    return MEftFilSv::Reset();
}

namespace
{
// Samples per pass: the per-sample coefficients of a pass live on the stack.
constexpr int64_t kChunk = 64;

template <int mode>
inline void Store (float* y, int64_t i, float in, float low)
{
    if constexpr (mode == 0)
        y[i] += low;
    else if constexpr (mode == 2)
        y[i] = in + low;
    else
        y[i] = low;
}

// Two filter steps taken as one: the state after the second sample as a linear map of the state
// before the first and of both inputs.
struct TPairStep
{
    float f0;       // first sample's output is low + f0 band
    float ll, lb;   // next low from low, band
    float bl, bb;   // next band from low, band
    float lx0;      // next low from the first input
    float bx0, bx1; // next band from both inputs
};

inline TPairStep PairStep (float f0, float c0, float f1, float c1, float gain)
{
    return { f0, 1.0f - f1 * f0, f0 + f1 * c0, -f1 - c1 * f0, c1 * c0 - f1 * f0, f1 * f0 * gain, c1 * f0 * gain, f1 * gain };
}

// Samples i and i + 1; their inputs are read before either output is stored (in place).
// The sums are ordered so that the state's dependency chain is a multiply and two adds per pair.
template <int mode>
inline void RunPair (const TPairStep& p, const float* x, float* y, int64_t i, float& low, float& band, float& mid, float& lastIn)
{
    const float x0 = x[i], x1 = x[i + 1];
    const float first = low + p.f0 * band;
    const float nextLow = (p.lx0 * x0 + p.ll * low) + p.lb * band;
    const float nextBand = ((p.bx0 * x0 + p.bx1 * x1) + p.bl * low) + p.bb * band;
    Store<mode> (y, i, x0, first);
    Store<mode> (y, i + 1, x1, nextLow);
    low = nextLow;
    band = nextBand;
    mid = first;
    lastIn = x1;
}
}

// mode 0 add, 1 replace, 2 in place add, 3 in place (the in-place forms skip the input gain).
//
// The filter step (low += f band; high = g x - low - q band; band += f high) is run in its
// state-space form, band' = (1 - f q - f^2) band + f (g x - low), low' = low + f band, two
// samples at a time: the same values up to rounding, with a dependency chain of a third of the
// length. Cut-off coefficients are looked up for a pass before the recursion, so its loop has no
// branch.
//
// Fully open (f = 1) and flat (q = 1, unit gain) the step reduces to low' = x delayed by one
// sample, which is what runs then.
template <int mode>
void MEftFilSvLpGs::Run (const float* x, float* y, int64_t n)
{
    float low = m_low, band = m_band, high = m_high;
    const float q = m_q, gain = mode < 2 ? m_inputGain : 1.0f;
    const int16_t* stream = m_stream;
    const float* table = m_cutoffTable;
    float fs[kChunk], cs[kChunk];
    TPairStep pairs[kChunk / 2];
    for (int64_t done = 0; done < n;)
    {
        const int64_t k = std::min (kChunk, n - done);
        const float* xi = x + done;
        float* yi = y + done;
        // A stream that holds still over the pass (a sustained envelope) runs as a constant.
        bool varying = false;
        if (stream != nullptr)
        {
            const int16_t* si = stream + done;
            int16_t lo16 = si[0], hi16 = si[0]; // 16-bit, so the scan vectorises
            for (int64_t i = 1; i < k; ++i)
            {
                lo16 = std::min (lo16, si[i]);
                hi16 = std::max (hi16, si[i]);
            }
            const int32_t loIndex = std::min (std::max<int32_t> (lo16, 0), 127);
            if (loIndex != std::min (std::max<int32_t> (hi16, 0), 127))
            {
                float lo = 1.0f, hi = 0.0f;
                for (int64_t i = 0; i < k; ++i)
                {
                    fs[i] = table[std::min (std::max<int32_t> (si[i], 0), 127)];
                    lo = std::min (lo, fs[i]);
                    hi = std::max (hi, fs[i]);
                }
                varying = lo != hi; // neighbouring indices can share a coefficient
            }
            m_cutoffIndex = std::min (std::max<int32_t> (si[k - 1], 0), 127);
            m_f = table[m_cutoffIndex];
        }
        const bool open = ! varying && m_f == 1.0f && q == 1.0f && gain == 1.0f;

        if (open)
        {
            const float first = low + band, in = xi[k - 1];
            low = k >= 2 ? xi[k - 2] : first;
            if constexpr (mode == 1 || mode == 3)
            {
                std::memmove (yi + 1, xi, sizeof (float) * (size_t) (k - 1));
                yi[0] = first;
            }
            else
                for (int64_t i = k - 1; i >= 0; --i)
                    Store<mode> (yi, i, xi[i], i > 0 ? xi[i - 1] : first);
            band = in - low;
            high = band;
            done += k;
            continue;
        }

        const int64_t pairCount = k / 2;
        float mid = low, lastIn = 0.0f; // the last pair's middle state and second input
        if (varying)
        {
            for (int64_t i = 0; i < k; ++i)
                cs[i] = 1.0f - fs[i] * q - fs[i] * fs[i];
            for (int64_t j = 0; j < pairCount; ++j)
                pairs[j] = PairStep (fs[2 * j], cs[2 * j], fs[2 * j + 1], cs[2 * j + 1], gain);
            for (int64_t j = 0; j < pairCount; ++j)
                RunPair<mode> (pairs[j], xi, yi, 2 * j, low, band, mid, lastIn);
        }
        else
        {
            const float f = m_f, c = 1.0f - f * q - f * f;
            const TPairStep p = PairStep (f, c, f, c, gain);
            for (int64_t j = 0; j < pairCount; ++j)
                RunPair<mode> (p, xi, yi, 2 * j, low, band, mid, lastIn);
            fs[k - 1] = f;
            cs[k - 1] = c;
        }
        if (k % 2 != 0)
        {
            // The odd last sample, one plain step.
            const float in = xi[k - 1], f = fs[k - 1];
            high = in * gain - low;
            const float nextLow = low + f * band;
            band = cs[k - 1] * band + f * high;
            low = nextLow;
            Store<mode> (yi, k - 1, in, low);
        }
        else
            high = lastIn * gain - mid;
        done += k;
    }
    m_low = low;
    m_band = band;
    m_high = high;
}

void MEftFilSvLpGs::ProcessAdd (float** in, float** out, int64_t n)
{
    Run<0> (in[0], out[0], n);
}

void MEftFilSvLpGs::ProcessReplace (float** in, float** out, int64_t n)
{
    Run<1> (in[0], out[0], n);
}

void MEftFilSvLpGs::ProcessInPlace (float** io, int64_t n)
{
    Run<3> (io[0], io[0], n);
}
