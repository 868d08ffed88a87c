#pragma once
#include "tasks/CEditTool.h"

// "Insert Pedal" (13570 pedal bracket, 13571 line with change notches, 13572 mark and line):
// a pedal line under the notes of the clicked staff, 700 slots long, whose end the drag pulls.
class CPedalTool : public CEditTool
{
protected:
    bool PlaceItem() override;
};
