#pragma once
#include "score/CArray.h"
#include "score/CBar.h"

// The score's CBar records by value, in order.
class CBarArray : public CArray<CBar>
{
};
