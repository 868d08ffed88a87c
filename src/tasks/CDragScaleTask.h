#pragma once
#include <vector>
#include "tasks/CDragSelect.h"

// "Scale Items": the scale cursor's rubber band. Items it selects are scaled by the command
// (8547); when it selects none, the staves whose start lies in the band (or the staff clicked)
// are selected and "Scale Item" (13319) scales them.
class CDragScaleTask : public CDragSelect
{
public:
    CDragScaleTask (CScore* score, CScoreItem* item, int commandId, const THitInfo& pressHit);
    void EndDrag (TDragInfo* info) override;

    // The staves the band chose when it met no item, for "Scale Item".
    std::vector<CStaff*> m_staves;
};
