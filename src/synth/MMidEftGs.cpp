/*
 * Holds bounded parameter bytes, written singly or as a macro column.
 */
#include "synth/MMidEftGs.h"

void MMidEftGs::SetValue (int32_t i, uint8_t v)
{
    if (i < 0 || i >= m_count)
        return;
    if (m_values[i] != v)
        m_changed = 1;
    m_values[i] = v;
}

void MMidEftGs::SetMacro (uint8_t m)
{
    if (m > 7)
        return;
    for (int32_t i = 0; i < m_count; ++i)
        SetValue (i, m_table[i][m]);
    m_currentMacro = m;
    // Cleared last, since SetValue raises it for differing values.
    m_changed = 0;
}
