/*
 * Declares the rectangle shape, which adds no fields; the size check at the end holds it to the
 * base record's length.
 */
#pragma once
#include "items/CGraphic.h"

#pragma pack(push, 2)

// A rectangle shape (status 65). Message thread.
class CGrRect : public CGraphic
{
public:
    CGrRect();
    explicit CGrRect (TNoInit t) : CGraphic (t) {}
    void EraseShape (const TDrawContext& dc, const TRect& r) override;
};

#pragma pack(pop)

static_assert (sizeof (CGrRect) == CGraphic::kLength);
