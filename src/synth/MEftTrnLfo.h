// Delayed triangle LFO on int16 blocks; the offset is its centre.
#pragma once
#include "synth/MEftTrn.h"

class MEftTrnLfo : public MEftTrn
{
public:
    enum State { kOff = 0, kDelay = 1, kRise = 2, kFall = 3, kReturn = 4 };

    explicit MEftTrnLfo (int64_t shift = 0) : MEftTrn (shift) {}

    void SetOffset (int16_t v) override;
    virtual void RenderAdd (int16_t* io, int64_t n);
    virtual void Render (int16_t* out, int64_t n);

    void Reset();
    void SetQuarterPeriod (int64_t samples) { m_quarterPeriod = samples; }
    // Starts an idle LFO; on a running one the depth changes at the next cycle; 0 stops it then.
    void SetDepth (int16_t depth);
    bool IsRunning() const { return m_state != kOff; }

    int32_t m_state = kOff;
    int64_t m_counter = 0;
    int64_t m_segment = 0;       // samples of the current segment
    int64_t m_quarterPeriod = 0; // samples
    int64_t m_delaySamples = 0;  // written by the owner
    int64_t m_lfoAcc = 0;
    int64_t m_lfoStep = 0;
    int64_t m_magnitude = 0;

private:
    template <bool add> void Run (int16_t* io, int64_t n);
    void StartCycle();
};
