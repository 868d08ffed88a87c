#pragma once
#include "items/CGraphic.h"

#pragma pack(push, 2)

// A Bezier curve (status 69, 84 bytes) with two control points kept relative to its span. Message thread.
class CGrCurve : public CGraphic
{
public:
    CGrCurve();
    explicit CGrCurve (TNoInit t) : CGraphic (t) {}

    int16_t m_midSlot[2];    // control x, 1/1024 of the span
    int16_t m_midVOffset[2]; // control y from startVOffset, 1/100 space
};

#pragma pack(pop)

static_assert (sizeof (CGrCurve) == 84);
