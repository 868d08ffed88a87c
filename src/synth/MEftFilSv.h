// Two-pole state-variable low-pass (Chamberlin) with its cut-off given in Hz.
#pragma once
#include "synth/MEftBase.h"

class MEftFilSv : public MEftBase
{
public:
    MEftFilSv();
    int32_t Reset() override;
    int32_t SetSampleRate (float rate) override;
    void ProcessAdd (float** in, float** out, int64_t n) override;
    void ProcessReplace (float** in, float** out, int64_t n) override;

    // Stores hz; the coefficient uses it clamped to [minimum, maximum] and to rate / 6.
    void SetCutoffHz (float hz);
    // Coefficient f for a cut-off at a rate, as SetCutoffHz computes it.
    static float CutoffCoefficient (float hz, float rate, float minHz, float maxHz);

    template <bool kAdd> void Run (const float* x, float* y, int64_t n);

    float m_f = 1.0f;        // 2 sin(pi fc / rate)
    float m_q = 1.0f;        // damping; smaller resonates more
    float m_low = 0.0f;      // low-pass state, the output
    float m_high = 0.0f;
    float m_band = 0.0f;
    float m_cutoff = 22050.0f;   // Hz, last given
    float m_minCutoff = 0.0f;    // Hz
    float m_maxCutoff = 7350.0f; // Hz
    float m_inputGain = 1.0f;
};
