#pragma once
#include "tasks/CTrackEditTask.h"

// "Delete Track": removes the track the cursor was on when the task began, with its music,
// and re-flows the systems into pages. Undo and redo exchange the whole track and measure
// arrays, the systems, the pages and the part list. Message thread only.
class CDeleteTrackTask : public CTrackEditTask
{
public:
    void Execute() override;
    void UndoRedo() override;
};
