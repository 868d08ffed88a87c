#pragma once
#include "score/CArray.h"
#include "score/CPage.h"

// The score's CPage records by value, in order.
class CPageArray : public CArray<CPage>
{
};
