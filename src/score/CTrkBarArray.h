#pragma once
#include "score/CArray.h"
#include "score/CTrkBar.h"

// One track's track bars, one per measure, in measure order.
class CTrkBarArray : public CArray<CTrkBar>
{
};
static_assert (sizeof (CTrkBarArray) == 24);
