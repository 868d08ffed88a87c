#pragma once
#include "tasks/CFillRestTask.h"

// "Hide Redundant Rests" (command 9268): in each track bar of the selected range, on the
// cursor's staff row, the rests of voices 1-7 that only pad around voice 0 are hidden and the
// voice-0 rests no other voice shares go to the middle line. The walk is "Fill in Rests"'s.
// Message thread only.
class CHideRedundantRestTask : public CFillRestTask
{
public:
    CHideRedundantRestTask() { m_bDropUnaltered = true; }
    void CruiseTrkBar() override;
};
