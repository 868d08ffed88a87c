#include "tasks/CDragBeatChartTask.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CBeatChart.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "commands/CurrentRecords.h"

namespace
{
constexpr int kPulseGap = 8; // pixels a pulse stays away from its neighbours

CBar* DraggedMeasure (CScoreItem* item) { return item != nullptr && item->IsBar() ? static_cast<CBar*> (item) : nullptr; }
} // namespace

void CDragBeatChartTask::StartDrag (TDragInfo* info)
{
    CBar* bar = DraggedMeasure (m_pCurItem);
    CBeatChart* chart = bar != nullptr ? bar->GetBeatChart() : nullptr;
    const int i = m_hit.part;
    if (chart == nullptr || i < 0 || i >= chart->GetNumPulses())
    {
        m_pCurItem = nullptr;
        return;
    }
    // Begin saved the measures of the system; the pulses move the notes of every track
    SaveAllTrkBars (bar->m_number, bar->m_number);
    const TPulse* p = chart->Pulses();
    const int n = chart->GetNumPulses();
    const CStaff* st = bar->GetStaff (bar->m_bcStaff);
    info->aux1 = bar->SlotToX (p[i].slot, st);
    info->aux2 = GetChartY (*bar);
    const int right = (i < n - 1 ? bar->SlotToX (p[i + 1].slot, st) : bar->SlotToX (1023, st)) - kPulseGap;
    const int left = std::min (i == 0 ? bar->SlotToX (0, st) : bar->SlotToX (p[i - 1].slot, st) + kPulseGap, right);
    m_pageRect.x = left;
    m_pageRect.w = right - left;
    AddLineRect (bar->GetLine());
    info->hit.part = i; // the pulse the chart moves and draws its line for
    chart->BeginDrag (*info);
    Update();
}

void CDragBeatChartTask::Drag (TDragInfo* info)
{
    CBar* bar = DraggedMeasure (m_pCurItem);
    CBeatChart* chart = bar != nullptr ? bar->GetBeatChart() : nullptr;
    if (chart == nullptr)
        return;
    // a pulse after the first moves by the slots between the clamped pointer positions; the
    // first takes the drag's own slot step
    const CStaff* st = bar->GetStaff (bar->m_bcStaff);
    if (info->saved > 0)
        info->slotDX = bar->XToSlot (ClampToPage (info->point.x), false, st) - bar->XToSlot (ClampToPage (info->prev.x), false, st);
    TakeRecords (*info);
    info->place.bar = bar;
    chart->DragBy (*info);
    AddLineRect (bar->GetLine());
    Update();
}

void CDragBeatChartTask::EndDrag (TDragInfo* info)
{
    if (CBar* bar = DraggedMeasure (m_pCurItem))
    {
        if (CBeatChart* chart = bar->GetBeatChart())
            chart->EndDrag (*info);
        AddLineRect (bar->GetLine());
    }
    if (! info->moved)
        m_bUndoable = false;
    Update();
}
