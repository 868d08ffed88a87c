#pragma once
#include "tasks/CCruise.h"

// "First Ending" (command 13321): a first ending over the selected measures (without a
// selection, the cursor's measure and the next) with an end repeat in its last measure, and a
// final ending "2" on the measure after it. Message thread only.
class CAddEndingTask : public CCruise
{
public:
    void Execute() override;
};
