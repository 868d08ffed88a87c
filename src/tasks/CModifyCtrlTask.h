#pragma once
#include "tasks/CCruise.h"

// "Modify Controller" (8563): moves the selected controller events and the controller playback
// of dynamics, hairpins, pedals and symbols from one controller number to another, and changes
// controller values by one operation. The selection is cleared afterwards.
class CModifyCtrlTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    void DoItem() override;

    // The settings' operation on a controller value, kept in 0-127.
    static int NewValue (int value);

    bool m_bAny = false;
};
