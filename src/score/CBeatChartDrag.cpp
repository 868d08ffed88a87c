/*
 * Places and draws a measure's chart band and lets its pulses be dragged. BeginDrag stores the
 * pulse index and publishes the chart in gDragBeatChart, DragBy changes either the slots or the
 * measure's leading space, and EndDrag withdraws the chart. Draw reads the same global to decide
 * whether the dragged pulse gets its long line, and gets the band's height on the page from
 * GetChartY, which can also switch the chart off.
 */
#include "score/CBeatChart.h"
#include <algorithm>
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

CBeatChart* gDragBeatChart = nullptr;

int GetChartY (CBar& bar)
{
    CLine* line = bar.m_pLine;
    CScore* score = bar.m_pScore;
    if (line == nullptr || score == nullptr || line->m_numStaves <= 0)
        return 0;
    // The stored staff index can exceed the staves of the present line, so it is pulled back to
    // the last one, in the measure itself.
    if (bar.m_bcStaff >= line->m_numStaves)
        bar.m_bcStaff = (uint8_t) (line->m_numStaves - 1);
    if (! score->IsStaffShown (line, bar.m_bcStaff))
    {
        bar.m_flags = (uint16_t) (bar.m_flags & ~CBar::kShowChart);
        return 0;
    }
    const CPage* page = bar.GetPage();
    const auto rowAbove = [page, score] (CStaff* st) {
        return (int) ((float) st->GetTopLineY (page, -1) - 6.0f * st->GetSpaceSize (score, 0));
    };
    // Starts six staff spaces above the chart staff; y grows downwards. With y 300 and the bottom
    // line of the staff above at 200, the row ends up at 250.
    const int y = rowAbove (line->GetStaff (bar.m_bcStaff));
    // halfway up to the next staff shown above, in this system or the one before on the page
    const auto between = [y, page] (CStaff* above) { return y - (y - above->GetBottomLineY (page, -1)) / 2; };
    for (int k = bar.m_bcStaff - 1; k >= 0; --k)
        if (score->IsStaffShown (line, k))
            return between (line->GetStaff (k));
    // A previous system on another page is no neighbour here, so the row then goes above this
    // system's first staff.
    CLine* prev = line->m_number > 0 ? score->GetLine (line->m_number - 1) : nullptr;
    if (prev == nullptr || prev->m_pageNumber != line->m_pageNumber)
        return rowAbove (line->GetStaff (0));
    for (int k = prev->m_numStaves - 1; k >= 0; --k)
        if (score->IsStaffShown (prev, k))
            return between (prev->GetStaff (k));
    return y;
}

void CBeatChart::Draw (const TDrawContext& dc)
{
    CBar* bar = dc.bar;
    if (bar == nullptr || bar->m_pScore == nullptr || bar->GetLine() == nullptr || dc.artist == nullptr)
        return;
    // At least 1, because pulse clocks are taken modulo this value.
    const int beat = std::max<int> (1, bar->m_meter.beatClocks);
    if (dc.editMidi)
    {
        // played times are edited against the measure's pulses, the beats drawn stronger
        const TPulse* p = Pulses();
        const float top = (float) bar->GetLine()->GetTopY(), bottom = (float) bar->GetLine()->GetBottomY();
        dc.artist->SaveState();
        for (int j = 0; j < m_numPulses; ++j)
        {
            dc.artist->SetColour (juce::Colours::grey.withAlpha (p[j].clock % beat == 0 ? 0.25f : 0.1f));
            const float x = (float) bar->ClockToX (p[j].clock);
            dc.artist->DrawLine (x, top, x, bottom, 1.0f);
        }
        dc.artist->RestoreState();
        return;
    }
    // Must come before the flag test, since this call clears kShowChart when the chart staff is
    // hidden.
    const int top = GetChartY (*bar);
    if ((bar->m_flags & CBar::kShowChart) == 0)
        return; // its staff is hidden
    const int s = bar->m_pScore->ScaleToScreen (6);
    const int left = bar->GetLeft();
    dc.artist->SaveState();
    dc.artist->SetColour (juce::Colours::grey.withAlpha (0.1f));
    dc.artist->FillRectF ((float) left, (float) top, (float) (bar->GetRight() - left), (float) (4 * s));
    dc.artist->SetColour (juce::Colours::grey);
    const int band[4] = { left, top, bar->GetRight() - left, 4 * s };
    dc.artist->FrameRect (band, 1.0f);
    const TPulse* p = Pulses();
    for (int j = 0; j < m_numPulses; ++j)
    {
        const int x = bar->SlotToX (p[j].slot, bar->GetStaff (bar->m_bcStaff));
        // A pulse on a beat sits one unit below the band's top, others two: with beatClocks 480,
        // clock 960 is on a beat and 720 is not.
        const int y = top + (p[j].clock % beat == 0 ? s : 2 * s);
        const int handle[4] = { x - s / 2, y, s, s };
        dc.artist->FrameRect (handle, 1.0f);
        if (this == gDragBeatChart && dc.drag != nullptr && j == dc.drag->hit.part)
            dc.artist->DrawLine ((float) x, (float) (y + s), (float) x, (float) bar->GetLine()->GetBottomY(), 1.0f);
    }
    dc.artist->RestoreState();
}

void CBeatChart::BeginDrag (TDragInfo& drag)
{
    drag.saved = drag.hit.part;
    gDragBeatChart = this;
}

void CBeatChart::DragBy (TDragInfo& drag)
{
    CBar* bar = drag.place.bar;
    const int i = drag.saved;
    if (bar == nullptr || i < 0 || i >= m_numPulses)
        return;
    TPulse* p = Pulses();
    if (i > 0)
    {
        // Keeps the slot within 0 to 1024 and hands the distance really moved back in the drag:
        // from slot 512 a request of 600 becomes 512.
        const int d = std::clamp (drag.slotDX, -(int) p[i].slot, 1024 - (int) p[i].slot);
        drag.slotDX = d;
        if (d == 0)
            return;
        p[i].slot = (int16_t) (p[i].slot + d);
        // What this pulse loses the previous one gains, so their sum stays the same: two of 256
        // slots moved by 30 become 286 and 226. The clock is untouched, and the tracks must redo
        // their slots to follow.
        p[i].numSlots = (int16_t) (p[i].numSlots - d);
        p[i - 1].numSlots = (int16_t) (p[i - 1].numSlots + d);
        for (int t = 0; t < bar->GetNumTracks(); ++t)
            if (CTrkBar* tb = bar->GetTrkBar (t))
                tb->RedoSlots (-1, 32767);
        return;
    }
    // The new space has to be in place before SlotToX can show where the last pulse lands. If that
    // reaches the right edge, the whole step is undone, not shortened.
    const int32_t before = bar->m_firstSlotSpace;
    bar->m_firstSlotSpace += drag.slotDX;
    const CStaff* chartStaff = bar->GetStaff (bar->m_bcStaff);
    if (bar->SlotToX (p[m_numPulses - 1].slot, chartStaff) >= bar->GetContentRight (chartStaff))
        bar->m_firstSlotSpace = before;
    bar->m_firstSlotSpace = std::max<int32_t> (0, bar->m_firstSlotSpace);
}

void CBeatChart::EndDrag (TDragInfo&)
{
    // Another chart's drag is left alone.
    if (gDragBeatChart == this)
        gDragBeatChart = nullptr;
}
