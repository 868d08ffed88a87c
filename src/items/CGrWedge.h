#pragma once
#include "items/CGraphic.h"

#pragma pack(push, 2)

// A wedge (status 70) pointing towards its end, or back with flipHorizontal. Message thread.
class CGrWedge : public CGraphic
{
public:
    CGrWedge();
    explicit CGrWedge (TNoInit t) : CGraphic (t) {}
};

#pragma pack(pop)

static_assert (sizeof (CGrWedge) == CGraphic::kLength);
