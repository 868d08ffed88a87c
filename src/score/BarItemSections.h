#pragma once
#include "drawing/TDrawContext.h"
#include "score/TItemPlace.h"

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

// ForEachSystem callback that draws the item's section on the system of `at`, clipped to the
// system's staves. context: a TSectionDraw.
bool DrawSystemSection (CBarItem* item, const TItemPlace& at, void* context);
// dc moved to the system of the place `at` the ForEachSystem walk hands its callback.
TDrawContext InWalkedSystem (const TDrawContext& dc, const TItemPlace& at);
