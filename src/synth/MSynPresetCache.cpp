/*
 * Converts a whole bank into one flat region array, a preset list and an index by drum flag, bank
 * and program. Build does all the slow work and must have succeeded before Find can return
 * anything. Find is then a range check and one array read. Build and Clear discard the arrays, so
 * pointers from Find and GetRegions do not survive them.
 */
#include "synth/MSynPresetCache.h"
#include "synth/MWtblReader.h"
#include "synth/MSynRegionsWtbl.h"
#include <cstring>
#include <new>

namespace
{
// Drum 1, bank 0, program 5 gives 128 * 128 + 5 = 16389. Bank and program must be within 0..127.
size_t Slot (int32_t drum, int32_t msb, int32_t program)
{
    return ((size_t) (drum ? 1 : 0) * 128 + (size_t) msb) * 128 + (size_t) program;
}
}

void MSynPresetCache::Clear()
{
    m_regions.clear();
    m_presets.clear();
    m_index.clear();
    m_sampleRate = 0.0f;
}

int32_t MSynPresetCache::Build (MWtblReader* reader, float sampleRate)
{
    Clear();
    if (reader == nullptr || ! reader->IsOpened())
        return SYN_NOT_OPEN;
    try
    {
        std::vector<MSynRegionWtbl> scratch (MSynRegionsWtbl::kCapacity);
        // Remembers which bank presets are already converted, so slots that resolve to the same
        // one share its regions.
        std::vector<int32_t> presetOfBankIndex ((size_t) reader->GetPresetCount(), -1);
        m_index.assign (2 * 128 * 128, -1);
        for (int32_t drum = 0; drum <= 1; ++drum)
            for (int32_t msb = 0; msb < 128; ++msb)
                for (int32_t program = 0; program < 128; ++program)
                {
                    int32_t bankIndex = -1;
                    if (reader->FindPreset (msb, 0, program, drum, &bankIndex) != SYN_OK || bankIndex < 0
                        || bankIndex >= (int32_t) presetOfBankIndex.size())
                        continue;
                    int32_t& preset = presetOfBankIndex[(size_t) bankIndex];
                    if (preset < 0)
                    {
                        uint16_t count = 0;
                        char name[20] = {};
                        // On failure the preset stays -1: this slot remains empty, and another
                        // slot with the same bankIndex tries again.
                        if (reader->FindSf2Zones (msb, 0, program, drum, scratch.data(), sampleRate, &count,
                                                  MSynRegionsWtbl::kCapacity, name) != SYN_OK)
                            continue;
                        TPreset p;
                        // Taken before the insert below, so it is the index of this preset's first
                        // region.
                        p.first = (int32_t) m_regions.size();
                        p.count = count;
                        std::memcpy (p.name, name, 20);
                        // The 20 name bytes may all be used, so the terminator gets its own place.
                        p.name[20] = 0;
                        m_regions.insert (m_regions.end(), scratch.begin(), scratch.begin() + count);
                        preset = (int32_t) m_presets.size();
                        m_presets.push_back (p);
                    }
                    // Fits 16 bits: each of the 32768 slots adds at most one preset, so the
                    // highest index is 32767.
                    m_index[Slot (drum, msb, program)] = (int16_t) preset;
                }
    }
    catch (const std::bad_alloc&)
    {
        // Drops a half-built cache, so Find returns null instead of partial data.
        Clear();
        return SYN_NO_OBJECT;
    }
    m_sampleRate = sampleRate;
    return SYN_OK;
}

const MSynPresetCache::TPreset* MSynPresetCache::Find (uint8_t bankMsb, uint8_t bankLsb, uint8_t program, int32_t drum) const
{
    // SoundFont banks have no bank LSB: only LSB 0 exists.
    if (m_index.empty() || bankLsb != 0 || bankMsb > 127 || program > 127)
        return nullptr;
    const int16_t p = m_index[Slot (drum, bankMsb, program)];
    return p >= 0 ? &m_presets[(size_t) p] : nullptr;
}
