/*
 * Keeps a pedal as a start, change points and an end, and turns these into clocks for playback and
 * into shapes for drawing and hit testing. A bar spans 1024 slots; a change point stores its slot
 * as a distance from the pedal's start slot, so it can lie bars further on, while the end stores a
 * bar offset and a slot in that bar. Clock queries resolve these places against the score and clip
 * them at its last bar. Hit testing yields a kind number by which dragging picks the part to move,
 * and ending a drag puts the points back in order.
 */
#include "items/CPedal.h"
#include "score/TRecordChain.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TPlayEvent.h"
#include "score/TDragInfo.h"

namespace
{
// Negative, so that the line cannot be confused with a change point, whose kinds start at 1.
constexpr int kLine = -2;
constexpr int kPedalGlyph = 0xE650, kSostenutoGlyph = 0xE659;

int Space (const CScore* score, const CStaff* staff)
{
    return staff != nullptr ? (int) staff->GetSpaceSize (score, 0) : 0;
}
} // namespace

CPedal::CPedal()
{
    m_status = PEDAL_OBJ;
}

// May hand back another pointer than this: ResizeItem returns the item to use from then on, so the
// caller must go on with the result.
CPedal* CPedal::IBarItemAt (const TInsertRecord& rec)
{
    CPedal* p = this;
    // The kind is set before this method runs, so it is held across IBarItem and written back
    // after it.
    const int kind = m_type;
    p->IBarItem (rec.voice, (int) rec.clock, rec.slot);
    p->m_status = PEDAL_OBJ;
    p->m_type = (uint8_t) kind;
    // The first end lies 256 slots after the start. Slot 900 gives 1156, stored as bar offset 1
    // and slot 132.
    const int e = p->m_slot + 256;
    p->SetEnd (e < 1024 ? 0 : e >> 10, e & 1023, 0);
    p->m_endVOffset = -300;
    p->SetAbove (true);
    p->m_playback.ctrlNum0 = kDefaultController + 1;
    p->m_playback.ctrlValue0 = 127;
    if (kind == 1)
    {
        // The record has to grow before the count and the point are written, because the point
        // lies in the added bytes.
        if (rec.trkBar != nullptr)
            p = static_cast<CPedal*> (rec.trkBar->ResizeItem (p, kPointSize));
        else
            p->AddLength (kPointSize);
        p->m_numMidPoints = 1;
        p->SetBendPoint (0, TBendPoint { 0, 0, 128, 0, 0, 0 });
        p->m_startVOffset = 0;
        p->m_endVOffset = 0;
    }
    return p;
}

int CPedal::GetCtrlNum (int i) const { return (i == 0 ? m_playback.ctrlNum0 : m_playback.ctrlNum1) - 1; }

void CPedal::SetCtrlNum (int i, int n)
{
    (i == 0 ? m_playback.ctrlNum0 : m_playback.ctrlNum1) = (int8_t) (n + 1);
}

void CPedal::SetCtrlValue (int i, int v)
{
    (i == 0 ? m_playback.ctrlValue0 : m_playback.ctrlValue1) = (uint8_t) v;
}

// The record holds the number plus one, so 65 reads as 64; zero or a negative byte falls back to
// the default.
int CPedal::GetController() const
{
    return m_playback.ctrlNum0 > 0 ? m_playback.ctrlNum0 - 1 : kDefaultController;
}

// A stored 0 counts as unset and gives 127. The value is used only when a controller is named as
// well, and the mask keeps it within 0-127.
int CPedal::GetDownValue() const
{
    return m_playback.ctrlNum0 > 0 && m_playback.ctrlValue0 != 0 ? (m_playback.ctrlValue0 & 127) : 127;
}

// ---- points
int CPedal::BarsClocks (CTrkBar* trkBar, int bars) const
{
    CScore* score = trkBar != nullptr ? trkBar->m_pScore : nullptr;
    if (score == nullptr)
        return 0;
    int clocks = 0;
    const int last = score->GetNumBars() - 1;
    // Adds up the bars before the target bar: from bar 3 with bars = 2 it sums bars 3 and 4. The
    // score's last bar is never added, since points are clipped to it.
    for (int b = trkBar->m_number; b < trkBar->m_number + bars && b < last; ++b)
        if (CBar* bar = score->GetBar (b))
            clocks += bar->GetTotalClocks() - bar->GetPickupOffset();
    return clocks;
}

void CPedal::ChangePointPlace (CTrkBar* trkBar, int k, int* pBars, int* pSlot)
{
    const int last = trkBar->m_pScore->GetNumBars() - 1;
    // Slot counted from the start of the pedal's bar. A start slot of 900 and a point at 1300 give
    // 2200, which drops by 1024 twice: two bars on, slot 152.
    int s = m_slot + GetBendPoint (k - 1)->slot;
    int bars = 0;
    while (s > 1023)
    {
        if (trkBar->m_number + bars >= last)
        {
            // past the score's end: the bar's last slot (the record keeps its point)
            s = 1023;
            break;
        }
        s -= 1024;
        ++bars;
    }
    *pBars = bars;
    *pSlot = std::max (s, 0);
}

// The clock runs on across bar lines from the start of the pedal's bar. Only the start carries the
// down value; change points and the end give 0, as do both outputs when the result is false.
bool CPedal::GetPointClock (CTrkBar* trkBar, CArtist* artist, int point, int* pClock, int* pValue)
{
    *pClock = 0;
    *pValue = 0;
    const int n = PointsInRecord();
    if (trkBar == nullptr || trkBar->m_pScore == nullptr || point < 0 || point > n + 1)
        return false;
    CScore* score = trkBar->m_pScore;
    // Must stay in scope to the end of the method, so that the conversions below run while it is
    // in place.
    TMeasuring measuring (artist);
    if (point == 0)
    {
        *pClock = GetPlayClock();
        *pValue = GetDownValue();
        return true;
    }
    if (point == n + 1)
    {
        // An end beyond the score is pulled back to the last bar, and a negative bar offset counts
        // as 0. When that changes the bar, the stored slot no longer applies and slot 1023 stands
        // in for it.
        const int endBar = std::min (trkBar->m_number + std::max<int> (m_endBar, 0), score->GetNumBars() - 1);
        CTrkBar* end = score->GetTrkBar (trkBar->m_track, endBar);
        CBar* bar = score->GetBar (endBar);
        int clock = 0;
        if (end != nullptr && bar != nullptr)
        {
            const int slot = endBar == trkBar->m_number + m_endBar ? m_endSlot : 1023;
            // an end moved by hand is where it is drawn; else exactly its slot's clock
            clock = m_endHOffset != 0 ? end->XToClock (bar->SlotToXOffset (ChainOf (*end).staff, slot, m_endHOffset))
                                      : end->SlotToClock (GetItemSV(), std::clamp (slot, 0, 1023), true);
        }
        *pClock = clock + BarsClocks (trkBar, endBar - trkBar->m_number);
        return true;
    }
    int bars = 0, slot = 0;
    ChangePointPlace (trkBar, point, &bars, &slot);
    CTrkBar* at = score->GetTrkBar (trkBar->m_track, trkBar->m_number + bars);
    const int clock = at != nullptr ? at->SlotToClock (GetItemSV(), slot, true) : 0;
    *pClock = clock + BarsClocks (trkBar, bars);
    return true;
}

// Gives a bar number and a clock within that bar, so unlike GetPointClock it adds nothing for the
// bars crossed. A point outside the pedal leaves the pedal's own bar with clock and value 0.
void CPedal::GetPointPosition (CTrkBar* trkBar, CArtist* artist, int point, int* pBar, int* pClock, int* pValue)
{
    *pBar = trkBar != nullptr ? trkBar->m_number : 0;
    *pClock = *pValue = 0;
    const int n = PointsInRecord();
    if (trkBar == nullptr || trkBar->m_pScore == nullptr || point < 0 || point > n + 1)
        return;
    CScore* score = trkBar->m_pScore;
    TMeasuring measuring (artist);
    int bars = 0, slot = m_slot, h = m_startHOffset;
    if (point == n + 1)
    {
        bars = std::min (std::max<int> (m_endBar, 0), score->GetNumBars() - 1 - trkBar->m_number);
        slot = bars == m_endBar ? m_endSlot : 1023;
        h = m_endHOffset;
    }
    else if (point > 0)
        ChangePointPlace (trkBar, point, &bars, &slot);
    CTrkBar* at = score->GetTrkBar (trkBar->m_track, trkBar->m_number + bars);
    CBar* bar = score->GetBar (trkBar->m_number + bars);
    if (at != nullptr && bar != nullptr)
    {
        *pClock = h != 0 ? at->XToClock (bar->SlotToXOffset (ChainOf (*at).staff, slot, h)) : at->SlotToClock (GetItemSV(), std::clamp (slot, 0, 1023), true);
    }
    *pBar = trkBar->m_number + bars;
    *pValue = point == 0 ? GetDownValue() : 0;
}

int CPedal::GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev)
{
    ev.playback = m_playback;
    ev.startBar = trkBar != nullptr ? (int) trkBar->m_number : 0;
    ev.startClock = GetPlayClock();
    ev.startSlot = m_slot;
    ev.voice = GetVoice();
    // Until a score is found the event ends at the clock where it starts, so the early return
    // still leaves these fields filled.
    ev.endBar = ev.startBar;
    ev.endClock = ev.startClock;
    ev.endSlot = m_endSlot;
    if (trkBar == nullptr || trkBar->m_pScore == nullptr)
        return 2;
    int bar = 0, clock = 0, value = 0;
    GetPointPosition (trkBar, artist, PointsInRecord() + 1, &bar, &clock, &value);
    ev.endBar = bar;
    // The clock from GetPointPosition counts from the end's own bar, so the bars between are added
    // to put both ends on one scale. The slot below is taken from the unshifted clock, and so
    // follows an end moved by hand.
    ev.endClock = clock + BarsClocks (trkBar, bar - ev.startBar);
    if (CBar* end = trkBar->m_pScore->GetBar (bar))
        ev.endSlot = end->ClockToSlot (clock, true);
    return 2;
}

// A bubble sort that swaps whole points and stops after a pass without swaps. Points on the same
// slot keep their order.
void CPedal::SortPoints()
{
    const int n = PointsInRecord();
    for (int pass = 0; pass < n; ++pass)
    {
        bool swapped = false;
        for (int i = 0; i + 1 < n - pass; ++i)
            if (GetBendPoint (i)->slot > GetBendPoint (i + 1)->slot)
            {
                std::swap (*GetBendPoint (i), *GetBendPoint (i + 1));
                swapped = true;
            }
        if (! swapped)
            break;
    }
    if (m_endBar == 0)
    {
        // Start slot 900 with end slot 950 gives e = 1200, which is stored as bar offset 1 and
        // slot 176. An end already in a later bar is left alone.
        const int e = std::max<int> (m_endSlot, m_slot + 300);
        SetEnd (e < 1024 ? 0 : ((e - 1024) >> 10) + 1, e < 1024 ? e : e & 1023, 0);
    }
}

void CPedal::DeletePoint (int k)
{
    const int n = PointsInRecord();
    if (k < 1 || k > n)
    {
        // The pedal is only flagged here; its points stay as they are.
        m_flags |= kDeleted;
        return;
    }
    // Later points move down one place: deleting point 2 of 3 copies point 3 over it, and the
    // lowered count drops the leftover copy.
    for (int i = k; i < n; ++i)
        *GetBendPoint (i - 1) = *GetBendPoint (i);
    m_numMidPoints = (int16_t) (n - 1);
}

// ---- drawing
void CPedal::DrawShape (const TDrawContext& dc, TPoint* pts, int n)
{
    if (dc.staff == nullptr || dc.artist == nullptr || n < 2)
        return;
    const int staff = GetStaff();
    const int space = Space (dc.score, dc.staff);
    const float lw = dc.staff->PageToPixelsF (dc.score, 12, staff);
    TPoint p0 = pts[0];
    const TPoint last = pts[n - 1];
    if (m_type == 0)
    {
        // "Ped." at the start, the line level with it and the end's hook rising to the end
        // point (a space when the end lies at or below the line)
        const TPoint p1 = pts[1];
        dc.artist->PushFont();
        dc.artist->UseMusicFont (-1, dc.staff->GetMusicFontSize (dc.score, staff));
        dc.artist->DrawGlyph (kPedalGlyph, (float) p0.x, (float) p0.y);
        const int lineStart = p0.x + dc.artist->GetGlyphWidth (kPedalGlyph) + space / 2;
        dc.artist->PopFont();
        const int hookTop = p1.y < p0.y ? p1.y : p0.y - space;
        // On a short pedal the glyph can reach past the end; the line is then left out and only
        // the hook is drawn. The extra half line width closes the corner with the hook.
        if (lineStart < p1.x)
            dc.artist->DrawLine ((float) lineStart, (float) p0.y, p1.x + lw / 2, (float) p0.y, 1.25f * lw);
        dc.artist->DrawLine ((float) p1.x, (float) hookTop, (float) p1.x, p0.y + lw / 2, lw);
        return;
    }
    if (m_type != 1 && m_type != 2)
        return;
    dc.artist->PushFont();
    if (m_type == 2)
    {
        if (m_subType == 0 || m_subType == 1)
        {
            dc.artist->UseMusicFont (-1, dc.staff->GetMusicFontSize (dc.score, staff));
            const int glyph = m_subType == 0 ? kPedalGlyph : kSostenutoGlyph;
            dc.artist->DrawGlyph (glyph, (float) p0.x, (float) p0.y);
            p0.x += dc.artist->GetGlyphWidth (glyph) + space / 2;
        }
        else
        {
            // The groove font is taken only for a jazz score and only when its index is not
            // negative.
            TFontInfo f = TextItemDraw::Jazz (dc.score) && gGrooveTextFont.index >= 0 ? gGrooveTextFont : gDefaultTextFont;
            dc.artist->SetFont (f.index, 0, PageToPixels (dc.score, 10.0f));
            dc.artist->TextLeft ("Una Corda", (float) p0.x, (float) p0.y);
            p0.x += dc.artist->GetStrWidth ("Una Corda") + space / 2;
        }
    }
    // Sizes of a notch. A space of 16 on a pedal above gives t = 16, s = 12 and w = 6, so the
    // notch is 12 high and 12 wide. The sign turns the strokes over for a pedal below, and the
    // minimum of 2 keeps s from rounding to 0.
    const int t = (IsAbove() ? 1 : -1) * std::max (space, 2);
    const int s = 3 * t / 4;
    const int w = std::abs (s) / 2;
    if (m_type == 1)
        dc.artist->DrawLine ((float) p0.x, (float) (p0.y - t), (float) p0.x, (float) p0.y, lw);
    // This mark has no line; its closing words use the text font still set from the opening words.
    if (m_type == 2 && m_subType == 2)
    {
        dc.artist->TextLeft ("Tre Corde", (float) last.x, (float) last.y);
    }
    else
    {
        // x0 is where the line was left off. Each notch starts w before its point, peaks at the
        // point and ends w after it, where the next stretch begins.
        TPoint x0 = p0;
        for (int i = 1; i < n - 1; ++i)
        {
            const TPoint c = pts[i];
            dc.artist->DrawLine ((float) x0.x, (float) x0.y, (float) (c.x - w), (float) c.y, lw);
            dc.artist->DrawLine ((float) (c.x - w), c.y + lw, (float) c.x, (float) (c.y - s), lw);
            dc.artist->DrawLine ((float) c.x, (float) (c.y - s), (float) (c.x + w), c.y + lw, lw);
            x0 = TPoint { c.x + w, c.y };
        }
        dc.artist->DrawLine ((float) x0.x, (float) x0.y, last.x + lw, (float) last.y, lw);
        dc.artist->DrawVLine (0, (float) last.x, (float) last.y, (float) (last.y - s), lw);
    }
    dc.artist->PopFont();
}

// The first match wins, so the order matters: the box of the line also covers change points and
// would take their hits if it were tested earlier.
bool CPedal::HitTest (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    TPoint pts[kMaxShapePoints];
    const int n = CalcShape (at, pts);
    if (n < 2)
        return false;
    // At least one pixel, so that the points can still be hit when the page is drawn very small.
    const int tol = std::max (1, (int) PageToPixels (at.score, 2.0f));
    const int space = Space (at.score, at.staff);
    const TPoint p0 = pts[0], last = pts[n - 1];
    auto hit = [&info] (int kind) {
        info.kind = kind;
        info.part = kind;
        return true;
    };
    if (PointsNear (pt, p0, tol))
        return hit (0);
    if (m_type == 2)
    {
        // The mark is caught in a box standing on the start point, three spaces wide and two high;
        // the one at the end is eight wide.
        if (pt.x >= p0.x && pt.x < p0.x + 3 * space && pt.y >= p0.y - 2 * space && pt.y < p0.y)
            return hit (kHitWholeItem);
        if (pt.x >= last.x && pt.x < last.x + 8 * space && pt.y >= last.y - 2 * space && pt.y < last.y)
            return hit (100);
    }
    for (int i = 1; i < n - 1; ++i)
        if (PointsNear (pt, pts[i], tol))
            return hit (i);
    if (pt.x >= p0.x && pt.x <= last.x && pt.y >= p0.y - 3 && pt.y <= last.y + 3)
        return hit (kLine);
    return false;
}

TRect CPedal::GetRect (const TItemPlace& at)
{
    TPoint pts[kMaxShapePoints];
    const int n = CalcShape (at, pts);
    if (n < 2)
        return TRect { 0, 0, 0, 0 };
    const int space = Space (at.score, at.staff);
    const TPoint p0 = pts[0], last = pts[n - 1];
    // One space is added above and one below, hence twice the space in the height.
    return TRect { std::min (p0.x, last.x), std::min (p0.y, last.y) - space, std::max (0, std::abs (p0.x - last.x)),
                   std::max (0, std::abs (p0.y - last.y) + 2 * space) };
}

void CPedal::DragBy (TDragInfo& drag)
{
    // Copied before hit.kind is rewritten: after a drag of the start the caller sees a whole-item
    // hit, while the code below still takes the branch for the start.
    int kind = drag.hit.kind;
    if (drag.option || kind == 0)
        drag.hit.kind = kHitWholeItem;
    if (drag.option)
        kind = kHitWholeItem;
    if (drag.command && kind != kHitWholeItem)
    {
        NudgePoint (drag);
        return;
    }
    // The offsets are 16-bit, so sums stop at the limits instead of wrapping round.
    auto add = [] (int16_t& v, int d) { v = (int16_t) std::clamp (v + d, -32768, 32767); };
    // A lock outranks the mouse movement: hLock alone forces horizontal and rules out vertical,
    // whatever dy is.
    const bool horizontal = drag.hLock || (! drag.vLock && drag.dx != 0);
    const bool vertical = drag.vLock || (! drag.hLock && drag.dy != 0);
    const int n = PointsInRecord();
    if (kind == kHitWholeItem)
    {
        if (drag.hLock)
        {
            // Change points are stored relative to the start, so they shift against the move to
            // keep their place in the score: moving the start by 40 takes a point from 400 to 360.
            // Point i stays at least 200 + 50 * i slots from the start, which is 250 for the first
            // and 300 for the second.
            for (int i = 1; i <= n; ++i)
            {
                TBendPoint* p = GetBendPoint (i - 1);
                p->slot = (int16_t) std::max (p->slot - drag.slotDX, 200 + 50 * i);
            }
            m_slot = (int16_t) std::clamp (m_slot + drag.slotDX, 0, 1023);
        }
        else if (drag.vLock)
        {
            add (m_startVOffset, drag.dy);
            add (m_endVOffset, drag.dy);
        }
    }
    else if (kind == 0)
    {
        if (horizontal)
            add (m_startHOffset, drag.dx);
        if (vertical)
        {
            add (m_startVOffset, drag.dy);
            // For these kinds both ends shift together and the line keeps its slope. The ends of a
            // bracket move separately, which changes the height of its hook.
            if (m_type == 1 || m_type == 2)
                add (m_endVOffset, drag.dy);
        }
    }
    else if (kind == kLine)
    {
        if (vertical)
        {
            add (m_startVOffset, drag.dy);
            add (m_endVOffset, drag.dy);
        }
    }
    else if (kind == 100)
    {
        if (horizontal)
            add (m_endHOffset, drag.dx);
        if (vertical)
        {
            add (m_endVOffset, drag.dy);
            if (m_type == 1 || m_type == 2)
                add (m_startVOffset, drag.dy);
        }
    }
    else if (kind >= 1 && kind <= n)
        add (GetBendPoint (kind - 1)->slot, drag.slotDX);
}

void CPedal::EndDrag (TDragInfo& drag)
{
    CTieType::EndDrag (drag);
    // Sorting waits for the end of the drag because DragBy finds a change point by its number;
    // sorted midway, the same number could name another point.
    SortPoints();
}


