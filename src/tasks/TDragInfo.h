#pragma once
#include <cstdint>
#include "app/Helpers.h"

class CBarItem;
class CStaff;

// The record a running drag hands to the dragged item's BeginDrag / DragBy / EndDrag. Filled by
// the drag task from the pointer; items read it and may keep a value of their own in `saved`.
// Message thread.
struct TDragInfo
{
    bool hLock = false;      // the drag was locked to horizontal after its first movement
    bool vLock = false;
    bool moved = false;      // the item was dragged
    bool shiftLocks = false; // the shift key may lock the drag to one direction
    TPoint point {};         // the pointer, view pixels
    TPoint reference {};     // set by the item at the start of the drag
    int dx = 0, dy = 0;      // this step, page units
    int pixelDX = 0, pixelDY = 0; // this step, view pixels
    int slotDX = 0;          // this step in slots, counted across the system's measures
    CStaff* staff = nullptr; // under the pointer
    int staffIndex = 0;
    int sPos = 0;
    int saved = 0;           // the item's own value for the length of the drag
    CBarItem* item = nullptr;
    CBarItem* dropped = nullptr; // the record DragTo made
};
