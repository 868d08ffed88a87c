// GS low-pass: the state-variable filter driven by 128-step cut-off and resonance tables,
// optionally by a per-sample stream of cut-off indices.
#pragma once
#include "synth/MEftFilSv.h"
#include <array>

// Damping by resonance index: 1.0 at 0 down to 0.1 at 127.
extern const std::array<float, 128> gGsQTable;

class MEftFilSvLpGs : public MEftFilSv
{
public:
    static constexpr float kGsCutoffCoef = 3.257143f;
    static constexpr int32_t kGsCutoffRange = 128;
    static constexpr int32_t kGsQRange = 128;
    static constexpr float kGsCutoffCentMin = 348.682007f;
    static constexpr float kGsCutoffCentMax = 13332.675781f;
    static constexpr int32_t kGsCutoffByVelocity = 17;

    MEftFilSvLpGs();
    int32_t Reset() override;
    // Picks the cut-off table for this rate and this filter's limits (built on first use:
    // call outside the audio thread), then re-applies the stored indices.
    int32_t SetSampleRate (float rate) override;
    void ProcessAdd (float** in, float** out, int64_t n) override;
    void ProcessReplace (float** in, float** out, int64_t n) override;
    void ProcessInPlace (float** io, int64_t n) override;

    // The 128 cut-off coefficients for a rate and cut-off limits. Tables are immutable once
    // built and shared, so players at different rates never disturb each other. Builds
    // (allocates, locks) on first request: not for the audio thread.
    static const float* GsCutoffTable (float rate, float minHz = 0.0f, float maxHz = 7350.0f);
    static double GsCutoffTable2Freq (int32_t index); // Hz

    void SetCutoffIndex (int32_t index);    // clamped to 0..127
    void SetResonanceIndex (int32_t index); // clamped to 0..127

    int32_t m_cutoffIndex = 127;      // 0..127, or -1 for none
    int32_t m_resonanceIndex = 0;     // 0..127, or -1
    const int16_t* m_stream = nullptr; // one cut-off index per sample of the next call, or null

private:
    template <int mode> void Run (const float* x, float* y, int64_t n);

    const float* m_cutoffTable = nullptr;
    float m_tableRate = 0.0f, m_tableMin = 0.0f, m_tableMax = 0.0f; // what m_cutoffTable was made for
};
