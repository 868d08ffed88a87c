#pragma once

class CBar;
class CBarItem;
struct TDragInfo;

// Geometry shared by the line and mark items. Message thread, on the current records.

// The measure of the current system (gLine) whose extent holds view x; null when none.
CBar* BarUnderX (const CBar& anyBarOfScore, int x);

// The default drop of a dragged item (CBarItem::EndDrag); true when the item was placed again,
// its running drag movements then being part of its new place rather than to be added to its
// offsets.
bool DropDragged (CBarItem& item, TDragInfo& drag);
