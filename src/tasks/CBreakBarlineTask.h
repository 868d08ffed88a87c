#pragma once
#include "tasks/CCruise.h"

// "Break Barline" (13312): the barlines of the current track's staff no longer run on to the
// staff below, in every system. Message thread only.
class CBreakBarlineTask : public CCruise
{
public:
    void Execute() override;
};
