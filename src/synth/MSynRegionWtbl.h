// One playable zone of a preset, converted into the units the wavetable voices use.
#pragma once
#include <cstdint>

class MSynRegionWtbl
{
public:
    MSynRegionWtbl() = default;
    virtual ~MSynRegionWtbl() = default;

    // Sample points into the bank's sample data (not owned); start <= loop start <= loop end
    // <= end always holds, and loop end > loop start whenever the region loops.
    const int16_t* m_sampleStart = nullptr;
    const int16_t* m_sampleEnd = nullptr;
    const int16_t* m_loopStart = nullptr;
    const int16_t* m_loopEnd = nullptr;
    uint16_t m_loopMode = 0; // 0 none, 1 loop, 3 loop until release

    // Times are timecents held in 32 bits: key scaling adds up to 72000 to them.
    int32_t m_volDelay = -12000, m_volAttack = -12000, m_volHold = -12000, m_volDecay = -12000;
    int16_t m_volSustain = 0; // cB of attenuation
    int32_t m_volRelease = -12000;
    int32_t m_volHoldKeySlope = 0, m_volDecayKeySlope = 0; // -128 x timecents per key

    int32_t m_modDelay = -12000, m_modAttack = -12000, m_modHold = -12000, m_modDecay = -12000;
    int16_t m_modSustain = 0; // 0.1 % units of decrease
    int32_t m_modRelease = -12000;
    int32_t m_modHoldKeySlope = 0, m_modDecayKeySlope = 0;
    int16_t m_modEnvToPitch = 0;  // cents
    int8_t m_modEnvToCutoff = 0;  // cut-off index steps

    uint8_t m_vibDelayIndex = 0, m_vibRateIndex = 0;
    int8_t m_vibDepthIndex = 0; // the sign is the vibrato's direction

    int32_t m_modLfoDelay = -12000;    // timecents
    int64_t m_modLfoQuarterPeriod = 0; // samples at m_sampleRate of the set
    int16_t m_modLfoToPitch = 0;       // cents
    int16_t m_modLfoToVolume = 0;      // cB
    int8_t m_modLfoToCutoff = 0;       // index steps

    int8_t m_cutoffIndex = 127;   // negative: no filter
    int16_t m_resonance = 0;      // cB
    uint8_t m_velocityToCutoff = 17;

    int8_t m_rootKey = -1;      // -1 none
    int16_t m_scaleTuning = 100; // cents per key
    int16_t m_pitchOffset = 0;  // cents, includes the sample's rate against the output rate
    int16_t m_attenuation = 0;  // cB

    int16_t m_panLeft = 0, m_panRight = 0; // cB

    uint8_t m_keyLow = 0, m_keyHigh = 127, m_velLow = 0, m_velHigh = 127;
    int16_t m_exclusiveClass = 0;
};
