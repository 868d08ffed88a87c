#pragma once
#include "tasks/CCruise.h"

// "Enter Break" (commands 9235 make into a system, 9236 system break, 9237 page break, each
// toggled at the cursor's measure), "Split System" (9233) and "Combine Systems" (9234): how
// measures are grouped into systems, the music untouched. Message thread only.
class CBreaksTask : public CCruise
{
public:
    void Execute() override;

private:
    void EnterBreak();
    void SplitSystem();
    void CombineSystems();
    void UpdatePagesFromCursor();
};
