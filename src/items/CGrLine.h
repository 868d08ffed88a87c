#pragma once
#include "items/CGraphic.h"

#pragma pack(push, 2)

// A straight line (status 68) with optional arrowheads. Message thread.
class CGrLine : public CGraphic
{
public:
    CGrLine();
    explicit CGrLine (TNoInit t) : CGraphic (t) {}
};

#pragma pack(pop)

static_assert (sizeof (CGrLine) == CGraphic::kLength);
