#pragma once
#include "tasks/CCruise.h"

// "Pen Task" (13591-13611, the graphic tools' pop-up menus): line style, line width, opacity
// and arrows of the selected graphics, pedals and slurs. The selection stays.
class CPenTask : public CCruise
{
public:
    void Execute() override;
    void DoItem() override;

    // The line width of a width id (sixteenths of a point).
    static int LineWidthOf (int id);

    bool m_bAny = false;
};
