#pragma once

class CBar;
class CBarItem;
struct TDragInfo;

// Geometry shared by the line and mark items. Message thread.

// The measure of bar's system whose extent holds view x; null when none.
CBar* BarUnderX (const CBar& bar, int x);

// The default drop of a dragged item (CBarItem::EndDrag); true when the item was placed again,
// its running drag movements then being part of its new place rather than to be added to its
// offsets.
bool DropDragged (CBarItem& item, TDragInfo& drag);
