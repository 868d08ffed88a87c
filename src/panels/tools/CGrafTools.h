#pragma once
#include "panels/tools/CToolBox.h"

// The Graphics palette: cells 7-10 are the pen's menus (style, thickness, opacity, arrows),
// not tools; a choice sets the pen of new shapes and of the selected ones.
class CGrafTools : public CToolBox
{
public:
    static constexpr int kFirstOptionCell = 7, kLastOptionCell = 10;

    void SelectCell (int cell) override;
    void ShowOptionMenu (int cell);
    // Applies choice a of the menu of `cell` to the selection (when there is one) and to the pen.
    void ApplyOption (int cell, int a);
};
