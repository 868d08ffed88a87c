#pragma once
#include "tasks/CCruise.h"

// "Change Ossia Above" (9253) and "Change Ossia Below" (9254): the ossia staff above or below
// the cursor's track switched on or off in each measure of the range (the cursor's measure
// without a selection); one switched off loses its items. Message thread only.
class CToggleOssiaTask : public CCruise
{
public:
    void Execute() override;
};
