// Damped feedback comb on a ring delay (the reverb's parallel stage).
#pragma once
#include "synth/MEftBuf.h"

class MEftFilComb : public MEftBuf
{
public:
    MEftFilComb() = default;
    int32_t Reset() override;
    void ProcessAdd (float** in, float** out, int64_t n) override;
    void ProcessReplace (float** in, float** out, int64_t n) override;
    void SetFeedback (float v) { m_feedback = v; }
    void SetDamp (float d) { m_damp = d; m_oneMinusDamp = 1.0f - d; }

private:
    template <bool add> void Run (const float* x, float* y, int64_t n);

    float m_feedback = 0.0f;
    float m_store = 0.0f; // one-pole low-pass state in the feedback path
    float m_damp = 0.0f;
    float m_oneMinusDamp = 1.0f;
};
