#pragma once
#include "tasks/CCruise.h"

// "Make Visible" (8544) and "Make Invisible" (8545): shows or hides the selected items and,
// in notes, the selected heads; a note is hidden exactly when all of its heads are.
// Message thread only.
class CVisibleTask : public CCruise
{
public:
    CVisibleTask() { m_bDropUnaltered = true; }
    void DoItem() override;
};
