// Ring-buffer delay: the output is the input delayed by a length of 1..capacity samples.
#pragma once
#include "synth/MEftBase.h"
#include <memory>
#include <cstring>

class MEftBuf : public MEftBase
{
public:
    MEftBuf() : MEftBase (1, 1) {}
    ~MEftBuf() override = default;

    int32_t Reset() override;                  // allocates if needed (13), clears, applies rate and delay
    int32_t SetSampleRate (float rate) override; // recomputes the length from the stored delay
    void ProcessAdd (float** in, float** out, int64_t n) override;
    void ProcessReplace (float** in, float** out, int64_t n) override;
    virtual void SetDelayMs (float ms);

    // Allocates and clears n samples (13 on failure); the length is kept, so set the delay again.
    int32_t SetCapacity (int64_t n);
    int64_t GetLength() const { return m_length; }
    int64_t GetCapacity() const { return m_capacity; }
    int64_t GetPosition() const { return m_position; }

    // Zero or denormal: flushed so decaying feedback never falls into slow arithmetic.
    static inline bool IsTiny (float v)
    {
        uint32_t bits;
        std::memcpy (&bits, &v, 4);
        return (bits & 0x7F800000u) == 0;
    }

protected:
    int64_t m_position = 0; // next sample to read and overwrite
    std::unique_ptr<float[]> m_buffer;
    float m_delay = 0.0f;   // ms
    int64_t m_length = 0;   // samples, 1..capacity once set
    int64_t m_capacity = 0; // samples allocated
};
