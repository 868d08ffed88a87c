#pragma once
#include "tasks/CScoreTask.h"

// The undo entry of CScore::DeletePart ("Delete Parts"): the part list copied when the task
// began comes back on undo and goes again on redo. Message thread.
class CDeletePartTask : public CScoreTask
{
public:
    CDeletePartTask() = default;
    ~CDeletePartTask() override = default;
    // Exchanges the part list, then lets the parts panel show the selected part's settings.
    void UndoRedo() override;
};
