#pragma once
#include "tasks/CDragTask.h"

// Drags the end of a note's stem: the stem length follows the pointer (stored as the change
// from the standard 14 quarter spaces, never above 63); crossing the head turns the stem over.
class CDragStemTask : public CDragTask
{
public:
    void Drag (TDragInfo* info) override;
};
