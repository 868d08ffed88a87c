#pragma once
#include "tasks/CCruise.h"

// "Wrap Measure" (commands 9221 one measure more, 9222 one fewer on the cursor's system): the
// systems after it take up the difference, the last one growing up to the engraver's measures
// per system. Message thread only.
class CWrapBarTask : public CCruise
{
public:
    void Execute() override;
};
