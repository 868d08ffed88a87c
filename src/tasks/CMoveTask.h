#pragma once
#include "tasks/CDeleteTask.h"

// "Move Measures": removes the selection and pastes the clipboard block at the cursor in one
// undo step (measures dragged in the track view, after a copy of them).
class CMoveTask : public CDeleteTask
{
public:
    void Execute() override;
};
