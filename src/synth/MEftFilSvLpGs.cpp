#include "synth/MEftFilSvLpGs.h"
#include <cmath>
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

// mode 0 add, 1 replace, 2 in place add, 3 in place (the in-place forms skip the input gain)
template <int mode>
void MEftFilSvLpGs::Run (const float* x, float* y, int64_t n)
{
    float low = m_low, band = m_band, high = m_high, f = m_f;
    const float q = m_q, gain = mode < 2 ? m_inputGain : 1.0f;
    const int16_t* stream = m_stream;
    int32_t index = m_cutoffIndex;
    for (int64_t i = 0; i < n; ++i)
    {
        if (stream != nullptr && stream[i] != index)
        {
            index = std::min (std::max<int32_t> (stream[i], 0), 127);
            f = m_cutoffTable[index];
        }
        const float in = x[i];
        low += f * band;
        high = in * gain - low - q * band;
        band += f * high;
        if constexpr (mode == 0)
            y[i] += low;
        else if constexpr (mode == 2)
            y[i] = in + low;
        else
            y[i] = low;
    }
    m_low = low;
    m_band = band;
    m_high = high;
    m_f = f;
    m_cutoffIndex = index;
}

void MEftFilSvLpGs::ProcessAdd (float** in, float** out, int64_t n)
{
    Run<0> (in[0], out[0], n);
}

void MEftFilSvLpGs::ProcessReplace (float** in, float** out, int64_t n)
{
    Run<1> (in[0], out[0], n);
}

void MEftFilSvLpGs::ProcessInPlaceAdd (float** io, int64_t n)
{
    Run<2> (io[0], io[0], n);
}

void MEftFilSvLpGs::ProcessInPlace (float** io, int64_t n)
{
    Run<3> (io[0], io[0], n);
}
