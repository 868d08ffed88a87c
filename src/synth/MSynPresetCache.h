// Every preset of one open bank, converted to regions ahead of time, so that a program change
// on the audio thread only looks a preset up and never walks the bank.
#pragma once
#include "synth/MSynRegionWtbl.h"
#include "synth/MSynErrors.h"
#include <vector>

class MWtblReader;

class MSynPresetCache
{
public:
    struct TPreset
    {
        int32_t first = 0;    // index of the first region
        uint16_t count = 0;   // regions
        char name[21] = "-";
    };

    // Converts every preset of the reader's bank at the rate (allocates: never on the audio
    // thread). -1 when the reader is not open, 18 when memory runs out; the cache is then empty.
    int32_t Build (MWtblReader* reader, float sampleRate);
    void Clear();

    // The preset for a bank select and program, or null; drum looks in the drum bank.
    // Audio thread: no allocation.
    const TPreset* Find (uint8_t bankMsb, uint8_t bankLsb, uint8_t program, int32_t drum) const;
    const MSynRegionWtbl* GetRegions (const TPreset& preset) const { return m_regions.data() + preset.first; }
    int32_t GetPresetCount() const { return (int32_t) m_presets.size(); }
    float GetSampleRate() const { return m_sampleRate; }

private:
    std::vector<MSynRegionWtbl> m_regions;
    std::vector<TPreset> m_presets;
    std::vector<int16_t> m_index; // [drum][msb][program] -> preset, -1 none
    float m_sampleRate = 0.0f;
};
