// Common interface of the synthesizer's DSP blocks: rate, block size, reset and processing of
// float channel sets (arrays of channel pointers). Operations that can fail return engine codes.
#pragma once
#include "synth/MSynErrors.h"

class MEftBase
{
public:
    MEftBase (int32_t inputs, int32_t outputs) : m_inputs (inputs), m_outputs (outputs) {}
    virtual ~MEftBase() = default;

    virtual int32_t Reset();
    virtual int32_t SetSampleRate (float rate);
    virtual int32_t SetBlockSize (int64_t size);
    // Base forms copy input 0 to output 0.
    virtual void ProcessAdd (float** in, float** out, int64_t n);
    virtual void ProcessReplace (float** in, float** out, int64_t n);
    virtual void ProcessInPlace (float** io, int64_t n) {}
    virtual void EndUpdate() {}
    virtual void BeginUpdate() {}

    float GetSampleRate() const { return m_sampleRate; }

protected:
    float m_sampleRate = 44100.0f;
    int64_t m_blockSize = 1024;
    int32_t m_inputs = 1;
    int32_t m_outputs = 1;
};
