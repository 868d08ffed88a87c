#pragma once
#include "score/CArray.h"
#include "score/CTrack.h"

// The score's CTrack records by value, in order.
class CTrackArray : public CArray<CTrack>
{
};
