#pragma once

class CBarItem;
class CPage;

// ForEachSystem callback that draws the item's section on the current system (gLine), clipped
// to the system's staves. context: null, or the CPage* being painted, whose systems alone are
// drawn (a later page is drawn by its own measures, CBar::DrawCarriedItems).
bool DrawSystemSection (CBarItem* item, void* context);
