// Feedback all-pass on a ring delay (the reverb's series stage).
#pragma once
#include "synth/MEftBuf.h"

class MEftFilAllpass : public MEftBuf
{
public:
    MEftFilAllpass() = default;
    void ProcessAdd (float** in, float** out, int64_t n) override;
    void ProcessReplace (float** in, float** out, int64_t n) override;
    void ProcessInPlace (float** io, int64_t n) override;
    void SetFeedback (float v) { m_feedback = v; }

private:
    template <int mode> void Run (const float* x, float* y, int64_t n);

    float m_feedback = 0.0f;
};
