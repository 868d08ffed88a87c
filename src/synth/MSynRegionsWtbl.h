// The regions of one part's selected preset, filled from a bank reader.
#pragma once
#include "synth/MSynRegionWtbl.h"
#include "synth/MSynErrors.h"
#include <memory>

class MWtblReader;

class MSynRegionsWtbl
{
public:
    static constexpr uint16_t kCapacity = 2048;

    MSynRegionsWtbl();
    virtual ~MSynRegionsWtbl();

    // Creates the region records (18 when one cannot be created). Not on the audio thread.
    virtual int32_t Initialize();
    // Fills the set with the preset's regions; 29 (set emptied) when the preset is missing.
    // Not on the audio thread while a voice plays one of these regions.
    int32_t Load (MWtblReader* reader, uint8_t bankMsb, uint8_t bankLsb, uint8_t program, int32_t drum);
    // Reloads the loaded preset when the rate changes (pitch offsets and LFO periods depend on it).
    void SetSampleRate (float rate);
    MSynRegionWtbl* GetRegion (int32_t index) const; // null outside 0..2047 or when not created
    static int32_t Accepts (const MSynRegionWtbl& region, int32_t key, int32_t velocity); // 0 or 23

    uint16_t GetCount() const { return m_count; }
    const char* GetPresetName() const { return m_presetName; }
    float GetSampleRate() const { return m_sampleRate; }

    // Delay index (0..127) of the vibrato delay curve nearest above a delay in timecents.
    static uint8_t LfoDelayIndex (int32_t timecents);

private:
    void Empty();

    char m_presetName[21] = "-";
    uint16_t m_count = 0;
    uint16_t m_capacity = kCapacity;
    std::unique_ptr<MSynRegionWtbl[]> m_regions; // kCapacity records, one block
    MWtblReader* m_reader = nullptr;
    uint8_t m_bankMsb = 255, m_bankLsb = 255, m_program = 255;
    int32_t m_drum = 0;
    float m_sampleRate = 44100.0f;
};
