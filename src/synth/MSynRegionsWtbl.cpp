/*
 * Holds the regions of one selected preset and converts timecents into vibrato delay indices.
 * Initialize must create the records before Load can fill them. Load remembers the reader, bank
 * and program, which lets SetSampleRate convert the same preset again at a new rate. After a
 * failed Load the set is empty and its bank numbers are 255, which also stops such a reload.
 */
#include "synth/MSynRegionsWtbl.h"
#include "synth/MWtblReader.h"
#include <cmath>
#include <new>
#include <cstring>

namespace
{
constexpr int32_t kDelayTcMin = -12000, kDelayTcMax = 5000;

// Vibrato delay curve: milliseconds of delay index i.
double VibDelayMs (int32_t i)
{
    // Index 127 would divide by zero below, so its delay is fixed. Index 0 gives 0 ms and 64 about
    // 771 ms. MSynTimeTables fills m_vibDelay from the same formula, so the two must stay in step.
    if (i >= 127)
        return 10000.0;
    return (50000.0f / 12.0f) * std::log10 (127.0 / (127 - i)) / (1.3f * (float) (127 - i) / 127.0f + 1.0f);
}

struct TLfoDelayIndexTable
{
    uint8_t index[kDelayTcMax - kDelayTcMin + 1];
    TLfoDelayIndexTable()
    {
        double ms[128];
        for (int i = 0; i < 128; ++i)
            ms[i] = VibDelayMs (i);
        for (int32_t t = kDelayTcMin; t <= kDelayTcMax; ++t)
        {
            const double delay = 1000.0 * std::pow (2.0, t / 1200.0);
            uint8_t k = 127;
            // Finds the last index whose delay is not above the wanted one. For 0 timecents, 1000
            // ms lies between index 73 (about 997) and 74 (about 1025), so the result is 73.
            for (int j = 0; j <= 126; ++j)
                if (delay < ms[j + 1])
                {
                    k = (uint8_t) j;
                    break;
                }
            index[t - kDelayTcMin] = k;
        }
    }
};
}

uint8_t MSynRegionsWtbl::LfoDelayIndex (int32_t timecents)
{
    static const TLfoDelayIndexTable table; // built once, thread-safe
    if (timecents < kDelayTcMin + 1)
        return 0;
    if (timecents > kDelayTcMax - 1)
        return 127;
    return table.index[timecents - kDelayTcMin];
}

MSynRegionsWtbl::MSynRegionsWtbl() = default;
MSynRegionsWtbl::~MSynRegionsWtbl() = default;

int32_t MSynRegionsWtbl::Initialize()
{
    // A repeated call keeps the existing records, so region pointers stay valid.
    if (m_regions == nullptr)
        m_regions.reset (new (std::nothrow) MSynRegionWtbl[kCapacity]);
    return m_regions != nullptr ? SYN_OK : SYN_NO_OBJECT;
}

void MSynRegionsWtbl::Empty()
{
    m_count = 0;
    m_bankMsb = m_bankLsb = m_program = 255;
    m_drum = 0;
    std::strcpy (m_presetName, "-");
}

int32_t MSynRegionsWtbl::Load (MWtblReader* reader, uint8_t bankMsb, uint8_t bankLsb, uint8_t program, int32_t drum)
{
    uint16_t count = 0;
    char name[20] = {};
    int32_t err = SYN_NO_PRESET;
    if (reader != nullptr && m_regions != nullptr)
        err = reader->FindSf2Zones (bankMsb, bankLsb, program, drum, m_regions.get(), m_sampleRate, &count,
                                    m_capacity, name);
    // Every failure, including a null reader or missing records, is reported as SYN_NO_PRESET.
    if (err != SYN_OK)
    {
        Empty();
        return SYN_NO_PRESET;
    }
    m_count = count;
    m_reader = reader;
    m_bankMsb = bankMsb;
    m_bankLsb = bankLsb;
    m_program = program;
    m_drum = drum;
    std::memcpy (m_presetName, name, 20);
    m_presetName[20] = 0;
    return SYN_OK;
}

void MSynRegionsWtbl::SetSampleRate (float rate)
{
    if (rate <= 0.0f)
        rate = 44100.0f;
    const bool reload = rate != m_sampleRate && m_reader != nullptr && m_bankMsb != 255 && m_bankLsb != 255
                        && m_program != 255;
    // Stored before the reload because Load converts with m_sampleRate.
    m_sampleRate = rate;
    if (reload)
        Load (m_reader, m_bankMsb, m_bankLsb, m_program, m_drum);
}

MSynRegionWtbl* MSynRegionsWtbl::GetRegion (int32_t index) const
{
    // Checks against the capacity, not m_count; callers must stay below GetCount to get regions of
    // the loaded preset.
    if (index < 0 || index >= kCapacity || m_regions == nullptr)
        return nullptr;
    return &m_regions[(size_t) index];
}

int32_t MSynRegionsWtbl::Accepts (const MSynRegionWtbl& r, int32_t key, int32_t velocity)
{
    // Both ends of the key and velocity ranges are inclusive.
    if (key >= r.m_keyLow && key <= r.m_keyHigh && velocity >= r.m_velLow && velocity <= r.m_velHigh)
        return SYN_OK;
    return SYN_OUT_OF_RANGE;
}
