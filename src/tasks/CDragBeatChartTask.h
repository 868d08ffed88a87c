#pragma once
#include "tasks/CDragTask.h"

// A pulse handle of a measure's beat chart dragged sideways: the pulse (the hit part) moves
// between its neighbours, never closer than 8 pixels to either; pulse 0 moves the measure's
// space before its first slot. The task's item is the measure.
class CDragBeatChartTask : public CDragTask
{
public:
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;
};
