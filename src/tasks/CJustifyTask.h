#pragma once
#include "tasks/CCruise.h"

// "Justify" (9267): every unlocked measure of the selected range (or the cursor's measure)
// gets its beat chart again and its system is respaced. Message thread only.
class CJustifyTask : public CCruise
{
public:
    void Execute() override;
};
