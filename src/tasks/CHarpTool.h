#pragma once
#include "tasks/CEditTool.h"

// "Insert Harp Pedal" (13576): a pedal marking at the click, below the staff; at the release
// "Edit Harp Pedal" sets its pedals. Done keeps it as one undo step, Cancel leaves nothing.
class CHarpTool : public CEditTool
{
public:
    void EndDrag (TDragInfo* info) override;

protected:
    bool PlaceItem() override;
};
