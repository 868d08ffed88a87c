#pragma once
#include "drawing/TDrawContext.h"

class CBarItem;
class CPage;

// What DrawSystemSection draws with: the context of the item's own system, and null or the page
// being painted, whose systems alone are drawn (a later page is drawn by its own measures,
// CBar::DrawCarriedItems).
struct TSectionDraw
{
    const TDrawContext* dc;
    const CPage* page;
};

// ForEachSystem callback that draws the item's section on the system the walk is at, clipped to
// the system's staves. context: a TSectionDraw.
bool DrawSystemSection (CBarItem* item, void* context);
// dc moved to the system the ForEachSystem walk is at.
TDrawContext InWalkedSystem (const TDrawContext& dc);
