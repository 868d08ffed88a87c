#pragma once
#include "tasks/CEditTool.h"

// "Insert Clef": the clef palette's clef at the click, which the drag moves along the measure
// (a C clef also up and down its lines); at the very start of the score the staff's own clef
// (and the track's) changes instead and no item is placed.
class CClefTool : public CEditTool
{
public:
    void EndDrag (TDragInfo* info) override;

protected:
    bool PlaceItem() override;
};
