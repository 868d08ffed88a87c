#pragma once
#include <vector>
#include "app/CommandIds.h"
#include "tasks/CCruise.h"

// "Display on Previous/Next Staff" (9632, 9633): the selected heads are drawn on the staff above
// or below while their notes stay in their own staff's voice; rests and free symbols change
// staff.
class CNewStaffTask : public CCruise
{
public:
    void Execute() override;
    void CruiseTrkBar() override;
    void DoItem() override;
    void EndVoice() override;

    int Delta() const { return m_cmd == kCmdDisplayOnPreviousStaff ? -1 : 1; }

    bool m_bAny = false;

private:
    // Items of the track bar that changed staff: a later staff pass meets them again.
    std::vector<const CScoreItem*> m_moved;
};
