// Wavetable voice machinery shared by wavetable voices: modulation blocks, oscillator state,
// bus gains and the shared scratch buffers.
#pragma once
#include "synth/MSynVoice.h"
#include "synth/MSynRegionWtbl.h"
#include "synth/MSynTimeTables.h"
#include "synth/MEftTrnEg.h"
#include "synth/MEftTrnEgVol.h"
#include "synth/MEftTrnLfo.h"
#include "synth/MEftFilSvLpGs.h"
#include <memory>

class MSynVoiceWtblBase : public MSynVoice
{
public:
    static constexpr int32_t kPitchMin = -12000, kPitchMax = 12000;
    static constexpr int32_t kAttMin = -7680, kAttMax = 23040; // 1/8 cB

    MSynVoiceWtblBase (int32_t outputs, int32_t buses);
    ~MSynVoiceWtblBase() override;

    int32_t Initialize() override;
    // Picks the time tables for the rate (built on first use: not on the audio thread).
    int32_t SetSampleRate (float rate) override;
    // Allocates private scratch buffers unless shared ones were given.
    int32_t SetBlockSize (int64_t size) override;
    int64_t BeginSteal() override;
    void MixOut (float* const* buses, int64_t n) override;
    void RunFilter (int64_t n) override;
    virtual int32_t Retarget (const MSynVoiceInfo* info, int32_t target, int32_t released);

    // Shared scratch of one block each (not owned); voices render one after another.
    void SetScratch (float* samples, int16_t* modulation);
    const float* GetSampleBuffer() const { return m_samples; }
    const MSynRegionWtbl* GetRegion() const { return m_region; }
    int16_t GetBusAttenuation (int32_t bus) const { return m_busAtt[bus]; }

    // x in 1/8 cB: 10^(-x/1600) / 32767, for x = -7680 .. 23040.
    static const float* GainTable();
    // 2^(c/1200) in 14-bit fixed point for c = -12000 .. 12000 cents.
    static const int64_t* PitchStepTable();
    // Vibrato depth in cents by index.
    static const int16_t* VibDepthTable();

protected:
    float* m_samples = nullptr;     // one block of this voice's signal
    int16_t* m_modulation = nullptr; // per-sample pitch, then cut-off index, then attenuation
    std::unique_ptr<float[]> m_ownSamples;
    std::unique_ptr<int16_t[]> m_ownModulation;
    bool m_sharedScratch = false;

    MEftTrnEg m_pitchEnv;
    MEftTrnLfo m_vibLfo;
    MEftTrnLfo m_modLfo;
    MEftTrn m_glide;
    int64_t m_glideRemaining = 0; // 0 none, -1 finished
    int16_t m_legatoShift = 0;    // semitones
    int16_t m_basePitch = 0;      // cents
    int16_t m_partPitch = 0;      // cents

    // Sample positions count samples from the region's sample start.
    const int16_t* m_data = nullptr;
    int64_t m_position = 0;
    int64_t m_loopEnd = 0;
    int64_t m_sampleEnd = 0;
    int64_t m_loopLength = 0; // 0 not looping
    int64_t m_phase = 0;      // 14 fraction bits

    int16_t m_busAtt[MSynVoiceInfo::kBusCount] = { 7680, 7680, 7680, 7680 }; // 1/8 cB
    float m_busGain[MSynVoiceInfo::kBusCount] = {};                           // the same as a factor
    int16_t m_startAtt = 0; // 1/8 cB

    MEftTrnEgVol m_volEnv;
    MEftTrnLfo m_tremolo;
    MEftFilSvLpGs m_filter;
    MEftTrnEg m_filterEnv;
    MEftTrnLfo m_filterLfo;
    int16_t m_filterCutoff = 0; // index before brightness
    int16_t m_pitchDepth = 0, m_filterDepth = 0; // envelope depths

    const MSynRegionWtbl* m_region = nullptr; // not owned
    const MSynTimeTables* m_times = nullptr;
    const float* m_gainTable = nullptr;   // centred: index by attenuation; kAttMax + 1 holds 0
    const int64_t* m_pitchSteps = nullptr; // centred: index by cents

    void SetBusAttenuation (int32_t bus, int32_t att);
};
