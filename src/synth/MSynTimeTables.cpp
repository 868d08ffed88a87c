/*
 * Precomputes, for one sample rate, the sample counts that envelopes, vibrato and glide need. For
 * searches the shared list under a lock and builds a set only when the rate is new. Within the
 * constructor m_envTime and m_gsTime must be filled before m_tcToIndex, which is derived from
 * both.
 */
#include "synth/MSynTimeTables.h"
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace
{
std::mutex gTimeTablesLock;
std::vector<std::unique_ptr<MSynTimeTables>> gTimeTables;
}

const MSynTimeTables* MSynTimeTables::For (float rate)
{
    std::lock_guard<std::mutex> lock (gTimeTablesLock);
    for (const auto& t : gTimeTables)
        if (t->m_rate == rate)
            return t.get();
    // The list holds pointers, so growing it does not move tables already handed out.
    gTimeTables.push_back (std::unique_ptr<MSynTimeTables> (new MSynTimeTables (rate)));
    return gTimeTables.back().get();
}

MSynTimeTables::MSynTimeTables (float rate) : m_rate (rate)
{
    for (int32_t t = kTcMin; t <= kTcMax; ++t)
        m_envTime[t - kTcMin] = (int64_t) (std::pow (2.0, t / 1200.0) * rate);

    for (int i = 0; i < 128; ++i)
    {
        float p;
        // p is the power of ten in milliseconds: 0 gives 1 ms, 64 about 1995 ms. Index 0 is
        // separate because its logarithm would be infinite.
        if (i == 0)
            p = 0.0f;
        else if (i < 64)
            p = 3.3f * (1.0f + (5.0f / 12.0f) * std::log10 ((float) i / 64.0f));
        else
            p = 3.3f + 1.1f * (float) (i - 64) / 63.0f;
        m_gsTime[i] = (int64_t) (std::pow (10.0, (double) p) * rate / 1000.0f);
    }

    int32_t j = 0;
    for (int32_t t = 0; t < kTcCount; ++t)
    {
        const int64_t v = m_envTime[t];
        // Both tables ascend, so j never has to go back. At 44100 Hz, 1200 timecents are 88200
        // samples, which gives index 64.
        while (j < 127 && m_gsTime[j + 1] <= v)
            ++j;
        m_tcToIndex[t] = (uint8_t) (v < m_gsTime[0] ? 0 : j);
    }

    for (int i = 0; i < 128; ++i)
    {
        float f;
        if (i < 96)
            f = 9.51f * (float) i / 96.0f;
        else if (i < 127)
            f = 9.51f + 10.49f * (float) (i - 96) / 31.0f;
        else
            f = 20.0f;
        // A quarter period is rate / (4 f): 9.51 Hz at 44100 gives 1159 samples.
        m_vibRate[i] = f == 0.0f ? 0 : (int64_t) (0.25f * rate / f);

        double ms = 10000.0;
        if (i < 127)
            ms = (50000.0f / 12.0f) * std::log10 (127.0 / (127 - i)) / (1.3f * (float) (127 - i) / 127.0f + 1.0f);
        m_vibDelay[i] = (int64_t) (ms * rate / 1000.0f);
    }

    m_glideRate[0] = 0;
    for (int t = 1; t < 128; ++t)
    {
        const int i = t - 1;
        float p;
        if (t <= 7)
            p = 2.43f - 1.003f * (float) i / 7.0f;
        else if (t < 120)
            p = 1.57f - 2.57f * (float) i / 126.0f;
        else
            p = -0.857f - 1.143f * (float) (i - 119) / 7.0f;
        // 10^p is cents per millisecond. The factor 128 keeps fractions: at 44100 Hz, t = 1 needs
        // about 0.16 samples per cent, stored as 20.
        m_glideRate[t] = (int64_t) (rate / (std::pow (10.0, (double) p) * 1000.0) * 128.0f);
    }
}
