#pragma once
#include "tasks/CDragTask.h"
#include "score/TTimeRange.h"

// An end of the transport's loop range dragged over the measures (the measure's own drag in
// loop mode moves it); undo and redo swap the range the transport holds with the kept one.
class CDragLoopTask : public CDragTask
{
public:
    bool SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    void UndoRedo() override;

    // the range before the drag until the first undo, then whichever the transport does not hold
    TTimeRange m_loopRange;
};
