#pragma once
#include "items/CGraphic.h"

#pragma pack(push, 2)

// An oval (status 67) in the box from its start to its end. Message thread.
class CGrOval : public CGraphic
{
public:
    CGrOval();
    explicit CGrOval (TNoInit t) : CGraphic (t) {}
    void EraseShape (const TDrawContext& dc, const TRect& r) override;
};

#pragma pack(pop)

static_assert (sizeof (CGrOval) == CGraphic::kLength);
