// Stereo reverb: pre-delay, three parallel damped combs and four series all-passes per channel.
// One input channel (the reverb send), two outputs; fixed settings.
#pragma once
#include "synth/MEftFilComb.h"
#include "synth/MEftFilAllpass.h"

class MEftRev : public MEftBase
{
public:
    MEftRev();
    ~MEftRev() override;

    // Creates missing blocks (18) and buffers (13), clears everything. Not on the audio thread.
    int32_t Reset() override;
    int32_t SetSampleRate (float rate) override; // up to 96000 Hz every delay fits its buffer
    int32_t SetBlockSize (int64_t size) override; // reallocates the work buffers (13)
    void ProcessAdd (float** in, float** out, int64_t n) override;
    void ProcessReplace (float** in, float** out, int64_t n) override;
    virtual void Render (float** in, int64_t n); // wet result into the work buffers, n <= block size

    MEftFilComb* GetComb (int side, int i) const { return m_combs[side][i].get(); }
    MEftFilAllpass* GetAllpass (int side, int i) const { return m_allpasses[side][i].get(); }

private:
    void RenderChunk (const float* in, int64_t n);
    template <bool kAdd> void RenderTo (float** in, float** out, int64_t n);

    std::unique_ptr<MEftFilComb> m_combs[2][3];        // [left, right][i]
    std::unique_ptr<MEftFilAllpass> m_allpasses[2][4];
    std::unique_ptr<MEftBuf> m_preDelay[2];
    std::unique_ptr<float[]> m_preDelayed[2];
    std::unique_ptr<float[]> m_wet[2];
    float m_preDelayMs[2] = { 0.0f, 0.0f };
    float m_combFeedback = 0.684f;
    float m_combDamp = 0.2f;
};
