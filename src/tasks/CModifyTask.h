#pragma once
#include "tasks/CCruise.h"

// "Modify Notes" (9475): one operation (set, scale, add, subtract, maximum, minimum, legato)
// on one playback property (played length, key-on or key-off velocity) of every selected head.
class CModifyTask : public CCruise
{
public:
    bool DoDialog() override;
    void DoItem() override;

    // The amount of the settings' current operation and property.
    static int AmountOfSettings();
    // One operation on a value (not bounded).
    static int Apply (int operation, int value, int amount);

    int m_operation = 0;
    int m_property = 0;
    int m_amount = 0;
};
