#pragma once
#include "tasks/CMeterTask.h"

// "Edit Hollywood Lines" (command 13320): which tracks show the large time signatures and
// where the Hollywood lines go, through the track-state dialog. The score's line settings,
// the cursor's measure and every track's show flag change together; undo and redo exchange
// the score's settings as the time signature task does. Message thread.
class CHollywoodTask : public CMeterTask
{
public:
    bool DoDialog() override;
    void Execute() override;
};
