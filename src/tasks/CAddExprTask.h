#pragma once
#include "tasks/CCruise.h"

// "Add Expression" (13621 controller switch, 13622 key switch): one expression at the cursor
// that switches the voice's instrument articulation, entry `param` of the instrument's
// controller or key-switch list in the sound maps, named after the entry. Without such a list
// the expression goes in without a switch or text. Acts at the cursor, not on the selection.
// Message thread only.
class CAddExprTask : public CCruise
{
public:
    void Execute() override;
};
