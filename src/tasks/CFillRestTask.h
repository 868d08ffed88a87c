#pragma once
#include "tasks/CCruise.h"

// "Fill in Rests" (command 9266): every gap of the active voices that hold music on the
// cursor's staff row, in each track bar of the selected range, is filled with rests.
// The range is walked whether or not items are selected, and the selection is cleared at the
// end. Message thread only.
class CFillRestTask : public CCruise
{
public:
    void Execute() override;
    void CruiseTrkBar() override;

protected:
    // The cursor's staff row within the current track's staves.
    int CursorStaffRow() const;
};
