#pragma once
#include "score/CSelect.h"

// The corners of a walk over the score (tracks, measures and clocks), as a paste covered them.
struct TCruiseRange
{
    TSelPos start;
    TSelPos end;
};
