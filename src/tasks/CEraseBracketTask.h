#pragma once
#include "tasks/CCruise.h"

// "Delete Bracket" (13316): the eraser on a bracket or brace of the current track; the level
// is the press's hit part.
class CEraseBracketTask : public CCruise
{
public:
    void Execute() override;
};
