// Delay-attack-hold-decay-sustain-release envelope on int16 blocks (linear ramps).
#pragma once
#include "synth/MEftTrn.h"

class MEftTrnEg : public MEftTrn
{
public:
    explicit MEftTrnEg (int64_t shift = 0) : MEftTrn (shift) {}

    virtual void Render (int16_t* out, int64_t n);
    // 1 once the release has finished; the rest of that block holds the release target.
    virtual int32_t RenderRelease (int16_t* out, int64_t n);

    // Stage times in samples; the sustain lies sustainDistance from the peak towards initial.
    void SetEnvelope (int16_t initial, int16_t peak, int16_t offset, int64_t delay, int64_t attack,
                      int64_t hold, int64_t decay, int16_t sustainDistance);
    void StartRelease (int64_t samples); // at least one sample

    int64_t m_delay = 0, m_attack = 0, m_hold = 0, m_decay = 0, m_release = 0; // samples still to go
    int16_t m_sustain = 0, m_initial = 0, m_peak = 0;

protected:
    // The attack stage of the volume envelope follows a table instead of the linear ramp.
    void RenderStages (int16_t* out, int64_t n, const int16_t* attackTable, int64_t* attackAcc, int64_t attackStep);
};
