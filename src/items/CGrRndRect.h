#pragma once
#include "items/CGraphic.h"

#pragma pack(push, 2)

// A rounded rectangle (status 66, 78 bytes): the shape and its corner radius. Message thread.
class CGrRndRect : public CGraphic
{
public:
    CGrRndRect();
    explicit CGrRndRect (TNoInit t) : CGraphic (t) {}
    void EraseShape (const TDrawContext& dc, const TRect& r) override;

    int16_t m_radius; // page units
};

#pragma pack(pop)

static_assert (sizeof (CGrRndRect) == 78);
