#pragma once
#include <functional>
#include "tasks/CDragTask.h"
#include "score/TUpdateRec.h"

class CLine;
class CStaff;

// The rubber band: the drag spans m_band on the press's page; the release selects what the
// band meets (and whole staves whose area it covers). A selection is no edit: the task is
// never undoable; the page view runs m_nextCmd on what it selected.
class CDragSelect : public CDragTask
{
public:
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;
    TRect GetBand() const override { return m_band; }

protected:
    // The shown staves of the task's page, system by system: (system, staff index, staff).
    void ForEachPageStaff (const std::function<void (CLine*, int, CStaff*)>& fn) const;
    // The area a band rectangle and its outline cover on the task's page pane.
    TRepaintRec BandOutline (const TRect& r) const;

private:
    TRect m_band {};
};
