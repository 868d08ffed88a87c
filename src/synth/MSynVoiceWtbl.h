// Wavetable voice: plays one region for one note of one part. Oscillator with linear
// interpolation and loops, pitch envelope, vibrato and modulation LFOs, portamento, GS low-pass
// with envelope and LFO, volume envelope and tremolo, output to every bus.
// Start/Release/Update run on the thread that renders; no allocation, no lock.
#pragma once
#include "synth/MSynVoiceWtblBase.h"

class MSynVoiceWtbl : public MSynVoiceWtblBase
{
public:
    MSynVoiceWtbl (int32_t outputs, int32_t buses) : MSynVoiceWtblBase (outputs, buses) {}

    // Starts the voice on a region (neither is owned; both must outlive the note).
    virtual void StartRegion (const MSynVoiceInfo* info, const MSynRegionWtbl* region);

    int32_t Release (const MSynVoiceInfo* info, int32_t forced) override; // 1 when taken
    void UpdatePitch (const MSynVoiceInfo* info) override;
    void UpdateBusGains (const MSynVoiceInfo* info) override;
    void UpdateVibrato (const MSynVoiceInfo* info) override;
    void UpdateCutoff (const MSynVoiceInfo* info) override;
    void UpdateResonance (const MSynVoiceInfo* info) override;
    void StartPitch (const MSynVoiceInfo* info) override;
    void ReleasePitch (const MSynVoiceInfo* info) override;
    void Generate (int64_t n) override; // oscillator output (unscaled 16-bit values) into the sample buffer
    void StartAmp (const MSynVoiceInfo* info) override;
    void ReleaseAmp (const MSynVoiceInfo* info) override;
    void StartFilter (const MSynVoiceInfo* info) override;
    void ReleaseFilter (const MSynVoiceInfo* info) override;

    // Time conversions, all in samples at the voice's rate.
    virtual int64_t AttackTime (int32_t offset, int32_t timecents) const;
    virtual int64_t EnvTime (int32_t timecents, int32_t keySlope = 0, int32_t key = 0) const;
    virtual int64_t DecayTime (int32_t offset, int32_t timecents, int32_t keySlope, int32_t key, int32_t level, int32_t full) const;
    virtual int64_t ReleaseTime (int32_t offset, int32_t timecents, int32_t level, int32_t full) const;
    int32_t TcToIndex (int32_t timecents) const;

private:
    template <bool loop, bool modulated> void Oscillate (int64_t n, int64_t constantStep);
    void SetResonanceFromRegion (const MSynVoiceInfo* info);
};
