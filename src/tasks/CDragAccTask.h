#pragma once
#include "tasks/CDragTask.h"

// Drags a note's accidental sideways: the head of the hit part keeps its accidental's distance
// (accOffset, 0-255 steps of 4 page units); dragging left moves it away from the head.
class CDragAccTask : public CDragTask
{
public:
    void Drag (TDragInfo* info) override;
    // With automatic spacing the measure's beat chart and the system are laid out again.
    void EndDrag (TDragInfo* info) override;
};
