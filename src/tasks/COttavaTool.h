#pragma once
#include "tasks/CEditTool.h"

// "Insert Ottava" (13568 above the staff, 13569 below): an ottava from the click to just past
// the measure's last note, clear of the notes, whose end the drag pulls; in an empty measure it
// spans 250 slots at 500 page units from the staff.
class COttavaTool : public CEditTool
{
public:
    void EndDrag (TDragInfo* info) override;

protected:
    bool PlaceItem() override;
};
