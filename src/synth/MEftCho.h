// Chorus: one input (the chorus send), two outputs read from a 4096-sample ring by an LFO-swept
// tap; the right tap sits half a second of samples further round the ring.
#pragma once
#include "synth/MEftBase.h"

class MEftCho : public MEftBase
{
public:
    static constexpr int32_t kRing = 4096;

    MEftCho();
    int32_t Reset() override;
    int32_t SetSampleRate (float rate) override;
    void ProcessAdd (float** in, float** out, int64_t n) override;
    void ProcessReplace (float**, float**, int64_t) override {} // outputs untouched

    int64_t GetDelaySamples() const { return m_delaySamples; }
    int32_t GetRightOffset() const { return (int32_t) ((m_rate / 2) & (kRing - 1)); }

private:
    float m_left[kRing];
    float m_right[kRing];
    int32_t m_write = 0;
    int32_t m_read = 0;
    float m_delayMs = 14.992126f;
    int64_t m_delaySamples = 0;
    float m_lfoRate = 1.0f; // Hz
    int64_t m_rate = 44100;
    float m_depthMs = 1.5f;
    float m_feedback = 0.0610394f;
    float m_k = 0.0f; // LFO rotation coefficient
    float m_x = 0.0f, m_y = 0.0f;
};
