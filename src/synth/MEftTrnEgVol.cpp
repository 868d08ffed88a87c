/*
 * Specialises the envelope for volume, running from silence to full level and replacing the linear
 * attack with a table lookup. Render and RenderRelease leave the stages to the base class and then
 * check whether the level has come to rest at silence, which sets m_finished until the next
 * SetEnvelope.
 */
#include "synth/MEftTrnEgVol.h"
#include <cmath>
#include <algorithm>

namespace
{
struct TAttackTable
{
    int16_t v[1280];
    TAttackTable()
    {
        for (int i = 0; i < 1280; ++i)
        {
            // Entry 0 is about 62.1 dB and is stored as 621 * 8 = 4968; entry 639, half amplitude,
            // gives 60 * 8 = 480; entry 1279 gives 0.
            const double dB = -20.0 * std::log10 ((i + 1) / 1280.0);
            const double x = std::min (std::max (dB / 768.0, 0.0), 1.0);
            v[i] = (int16_t) ((int32_t) (x * 7680.0) * 8);
        }
    }
};
const TAttackTable kAttackTable;
}

const int16_t* const gEgVolAttackTable = kAttackTable.v;

void MEftTrnEgVol::SetEnvelope (int16_t offset, int64_t delay, int64_t attack, int64_t hold, int64_t decay,
                                int16_t sustainDistance)
{
    MEftTrnEg::SetEnvelope (kSilence, 0, offset, delay, attack, hold, decay, sustainDistance);
    if (attack > 0)
    {
        // Spreads the 1280 entries over the attack: 640 samples advance two entries each. Starting
        // one step below zero makes the first lookup hit entry 0.
        m_attackStep = ((int64_t) 1280 << m_shift) / attack;
        m_attackAcc = -m_attackStep;
    }
    m_finished = 0;
}

void MEftTrnEgVol::Render (int16_t* out, int64_t n)
{
    RenderStages (out, n, kAttackTable.v, &m_attackAcc, m_attackStep);
    if (m_delay <= 0 && m_attack <= 0 && m_hold <= 0 && m_decay <= 0 && m_current - m_offset > kSilence - 1)
        m_finished = 1;
}

int32_t MEftTrnEgVol::RenderRelease (int16_t* out, int64_t n)
{
    const int32_t done = MEftTrnEg::RenderRelease (out, n);
    if (m_current - m_offset > kSilence - 1)
        m_finished = 1;
    return done;
}
