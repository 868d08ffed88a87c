#pragma once
#include "tasks/CDragTask.h"

// Drags an ossia row (3 above the staff, 5 below) nearer to or further from its staff ("Drag");
// the distance never falls below 100 page units. Sideways drags do nothing.
class CDragOssiaTask : public CDragTask
{
public:
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;

    int m_row = 3;
};
