/*
 * Returns a drum map to its defaults, keeping its identity.
 */
#include "synth/MMidMapGs.h"
#include "synth/MSynErrors.h"

int32_t MMidMapGs::Reset()
{
    m_program = 0;
    m_bankMsb = 0;
    m_bankLsb = 0;
    m_toneMap0 = 2;
    return SYN_OK;
}
