#pragma once
#include "tasks/CAddBendTask.h"

// "Add Pedal" (13570 pedal mark, 13571 half pedal, 13572 extended; the value is the kind): a
// pedal line under the selected notes and rests of each voice, at staff position -8.
class CAddPedalTask : public CAddBendTask
{
public:
    void InitItem() override;
    // Notes and rests, each deselected.
    void DoItem() override;
    void Finish() override;
};
