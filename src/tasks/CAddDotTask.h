#pragma once
#include "tasks/CCruise.h"

// "Change Note Dot": cycles the dots of the selected notes and rests (none, one, two, three,
// none) and re-times each bar, refilling its rests from the first changed clock. The
// selection stays. Command 20498.
class CAddDotTask : public CCruise
{
public:
    // A walk that meets no note or rest leaves no undo step.
    CAddDotTask() { m_bDropUnaltered = true; }
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;

    int m_fromClock = -1; // first changed clock of the pass; -1 none
};
