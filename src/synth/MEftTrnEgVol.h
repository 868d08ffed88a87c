// Volume envelope: levels are attenuations in 1/8 cB (0 full, 7680 silence); the attack rises
// linearly in amplitude through gEgVolAttackTable.
#pragma once
#include "synth/MEftTrnEg.h"

// Attenuation (1/8 cB) of the amplitude (i + 1) / 1280.
extern const int16_t* const gEgVolAttackTable;

class MEftTrnEgVol : public MEftTrnEg
{
public:
    static constexpr int16_t kSilence = 7680;

    MEftTrnEgVol() : MEftTrnEg (15) {}

    void Render (int16_t* out, int64_t n) override;
    int32_t RenderRelease (int16_t* out, int64_t n) override;
    void SetEnvelope (int16_t offset, int64_t delay, int64_t attack, int64_t hold, int64_t decay, int16_t sustainDistance);

    int64_t m_attackAcc = 0;
    int64_t m_attackStep = 0;
    int32_t m_finished = 0; // the envelope has settled at silence
};
