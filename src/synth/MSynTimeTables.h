// Time, vibrato and glide tables of the wavetable voices for one sample rate. Built once per
// rate and then shared read-only, so players at different rates never disturb each other.
#pragma once
#include <cstdint>

class MSynTimeTables
{
public:
    static constexpr int32_t kTcMin = -32768, kTcMax = 8000;
    static constexpr int32_t kTcCount = kTcMax - kTcMin + 1;

    // The tables for a rate; builds them on first request (allocates and locks: never call
    // from the audio thread). The result lives until the process ends.
    static const MSynTimeTables* For (float rate);

    float m_rate = 0.0f;
    int64_t m_envTime[kTcCount];   // samples of 2^(t/1200) s
    uint8_t m_tcToIndex[kTcCount]; // GS time index of each timecent value
    int64_t m_gsTime[128];         // samples of the GS time steps (1 ms .. about 25 s)
    int64_t m_vibRate[128];        // quarter LFO period in samples, 0 for 0 Hz
    int64_t m_vibDelay[128];       // samples
    int64_t m_glideRate[128];      // samples per cent of glide, times 128

private:
    explicit MSynTimeTables (float rate);
};
