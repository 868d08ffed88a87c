#pragma once
#include "tasks/CCruise.h"

// The eraser on a measure-level thing (13315 "Delete Measure Item", 13317 "Delete Ending"), by
// the press's hit kind: a hit point, a jump or ending, the measure number, a system break, or
// the barline (a special barline becomes normal, a normal one invisible).
class CEraseBarTask : public CCruise
{
public:
    void Execute() override;

private:
    void EraseBarline();
    void EraseJumper (CBar* bar, CScoreItem* jumper);
};
