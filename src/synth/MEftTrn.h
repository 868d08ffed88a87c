// Fixed-point linear ramp over int16 control values.
#pragma once
#include <cstdint>

class MEftTrn
{
public:
    explicit MEftTrn (int64_t shift = 0) : m_shift (shift) {}
    virtual ~MEftTrn() = default;

    // Moves the whole ramp (accumulator, start and end) to a new offset.
    virtual void SetOffset (int16_t v);

    // Ramps from + offset to to + offset over samples; the first sample produced is the start.
    // With samples < 1 nothing remains and the previous step is kept.
    void StartRamp (int16_t from, int16_t to, int16_t offset, int64_t samples);
    void AddRamp (int16_t* io, int64_t n);
    void WriteRamp (int16_t* out, int64_t n);

    int16_t GetCurrent() const { return m_current; }

    int32_t m_descending = 0;
    int64_t m_remaining = 0;   // samples left in the ramp
    int64_t m_accumulator = 0; // value << shift
    int64_t m_step = 0;        // per sample, fixed point
    int16_t m_offset = 0;      // added to every level
    int16_t m_current = 0;     // last value produced
    int64_t m_shift = 0;       // fraction bits; the owner may set it after construction
    int16_t m_rampStart = 0, m_rampEnd = 0; // offset included

protected:
    // A ramp of n steps from acc whose values all fit 32 bits runs in the vector loops.
    static bool FitsNarrow (int64_t acc, int64_t step, int64_t n);
};
