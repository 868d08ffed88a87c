#pragma once
#include "tasks/CTrackSetTask.h"

// "All Tracks" (command 8992) and the track sets 1-9 (8993-9001) shown without a dialog.
// Message thread.
class CApplyTrackSetTask : public CTrackSetTask
{
public:
    bool DoDialog() override;
    // Showing what is shown already changes nothing and leaves no undo step.
    void Execute() override;
};
