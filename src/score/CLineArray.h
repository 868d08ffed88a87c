#pragma once
#include "score/CArray.h"
#include "score/CLine.h"

// The score's CLine records by value, in order.
class CLineArray : public CArray<CLine>
{
};
