/*
 * Packs and unpacks MIDI values; pitch bend joins two 7-bit halves around 8192, so bytes 0 and 64
 * mean 0.
 */
#include "score/CData.h"

int CData::GetValue() const
{
    if (m_status == PITCHBEND_OBJ)
        return (GetData1() & 0x7f) + (GetData2() << 7) - 8192;
    if (m_status == CONTROLLER_OBJ)
        return GetData2();
    return GetData1();
}

void CData::SetValue (int v)
{
    if (m_status == PITCHBEND_OBJ)
    {
        // Shifts -8192..8191 to 0..16383, which fits 14 bits.
        const int w = v + 8192;
        SetData (w & 0x7f, (w >> 7) & 0x7f);
    }
    else if (m_status == CONTROLLER_OBJ)
        SetData (GetData1(), v);
    else
        SetData (v, GetData2());
}
