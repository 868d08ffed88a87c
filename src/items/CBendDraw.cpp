// Bend shape, drawing, hit tests and drags.
#include <algorithm>
#include <cmath>
#include "app/AppGlobals.h"
#include "drawing/TDrawContext.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "drawing/CArtist.h"
#include "items/CBend.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

namespace
{
// Indexed by m_type - 7, so entry 0 serves type 7 and the last entry type 13; DrawShape checks
// that range before it reads the table.
constexpr int kWavyGlyphs[7] = { 0xEAB4, 0xEAB5, 0xEAB8, 0xEAB9, 0xEABA, 0xEABB, 0xEAAA };

// For these types CalcShape puts the first bend point at the start's x, DrawShape makes the first
// arrow straight and DragBy keeps the height of point 2.
bool FirstPointAboveStart (int type) { return type == 0 || type == 2 || type == 4; }

void Arrow (CArtist& artist, TPoint a, TPoint b, bool straight, float size, float pen)
{
    juce::Point<float> from ((float) a.x, (float) a.y), to ((float) b.x, (float) b.y);
    artist.DrawArrow (from, to, straight, size, pen);
}

// The corners may come in either order: (30, 10) and (10, 40) give x 10, y 10, w 20, h 30. Width
// or height is 0 for a level or upright pair.
TRect Span (TPoint a, TPoint b)
{
    return TRect { std::min (a.x, b.x), std::min (a.y, b.y), std::abs (b.x - a.x), std::abs (b.y - a.y) };
}

TRect Unite (TRect a, TRect b)
{
    const int left = std::min (a.x, b.x), top = std::min (a.y, b.y);
    const int right = std::max (a.x + a.w, b.x + b.w), bottom = std::max (a.y + a.h, b.y + b.h);
    return TRect { left, top, right - left, bottom - top };
}

bool InBox (TPoint p, int left, int top, int right, int bottom)
{
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}
} // namespace

// Fills pts with the start, the record's bend points in order and the end, and returns how many
// are valid. The array needs room for PointsInRecord() + 2 entries, and for three with a slide
// that has no points. Drawing, hit tests and GetRect all work on this order.
int CBend::CalcShape (const TItemPlace& at, TPoint* pts)
{
    const int n = PointsInRecord();
    GetEndPoints (at, pts[0], pts[n + 1]);
    // A pedal with a nonzero subtype is kept level: its end takes the start's height whatever its
    // own offset says.
    if (GetStatus() == PEDAL_OBJ && GetSubType() != 0)
        pts[n + 1].y = pts[0].y;
    int h0, v0, h1, v1;
    GetOffsets (at.score, &h0, &v0, &h1, &v1);
    for (int i = 1; i <= n; ++i)
    {
        // A bend point is stored relative to the start: its slot counts from m_slot and its
        // vOffset from the start's height. Moving the start therefore carries the points along.
        const TBendPoint* p = GetBendPoint (i - 1);
        pts[i].x = at.bar != nullptr ? at.bar->GetSpanX (at.staff, 0, m_slot + p->slot, h0, true) : 0;
        pts[i].y = pts[0].y + (at.staff != nullptr ? at.staff->UnitsToScreen (at.score, p->vOffset, GetStaff()) : 0);
    }
    if (GetStatus() == BEND_OBJ && n >= 1 && FirstPointAboveStart (m_type))
        pts[1].x = pts[0].x;
    // A slide without points gets a middle one to grab, halfway between its ends: (10, 40) and
    // (30, 60) give (20, 50). The end must move to pts[2] before pts[1] is overwritten.
    if (n == 0 && IsSlide())
    {
        pts[2] = pts[1];
        pts[1] = TPoint { (pts[0].x + pts[2].x) / 2, (pts[0].y + pts[2].y) / 2 };
        return 3;
    }
    return n + 2;
}

// Expects pts and n as CalcShape left them. The branches below test n again, because the type
// alone does not prove that the record holds enough points.
void CBend::DrawShape (const TDrawContext& dc, TPoint* pts, int n)
{
    if (dc.staff == nullptr || dc.artist == nullptr || n < 2)
        return;
    const int staff = GetStaff();
    float pen = dc.staff->PageToPixelsF (dc.score, 11, staff);
    if (TextItemDraw::Jazz (dc.score))
        pen *= 1.25f;
    // On screen, a bend in a linked part with any nonzero child offset is drawn in steel blue and
    // gets a guide line at the end of this method.
    const bool guide = InLinkedPart (dc.score) && ! dc.IsPrinting()
                       && std::any_of (m_childOffsets, m_childOffsets + 4, [] (int16_t v) { return v != 0; });
    if (guide)
        TextItemDraw::SetSteelBlue (*dc.artist);

    // amount texts
    dc.artist->PushFont();
    // A negative index in gBendFont means no font of its own: the default text font is used, still
    // at the bend font's size.
    TextItemDraw::SelectFont (*dc.artist, dc.score, gBendFont.index >= 0 ? gBendFont : TFontInfo { gDefaultTextFont.index, gBendFont.size, 0, 0 });
    const TPoint end = pts[n - 1];
    if (m_amount != 0)
        dc.artist->TextLeft (AmountText (m_amount), (float) (end.x + dc.staff->UnitsToScreen (dc.score, m_txHOffset, staff)),
                           (float) (end.y + dc.staff->UnitsToScreen (dc.score, m_txVOffset, staff)));
    // The middle point CalcShape adds to a slide has no TBendPoint behind it. With n = 3 and no
    // points in the record this gives 0, so GetBendPoint is not asked for one that does not exist.
    const int mids = std::min (PointsInRecord(), n - 2);
    for (int k = 1; k <= mids; ++k)
    {
        const TBendPoint* p = GetBendPoint (k - 1);
        if (p->amount != 0)
            dc.artist->TextLeft (AmountText (p->amount), (float) (pts[k].x + dc.staff->UnitsToScreen (dc.score, p->txHOffset, staff)),
                               (float) (pts[k].y + dc.staff->UnitsToScreen (dc.score, p->txVOffset, staff)));
    }
    dc.artist->PopFont();

    dc.artist->PushFont();
    dc.artist->UseMusicFont (-1, dc.staff->GetMusicFontSize (dc.score, staff));
    const float s = (float) (int) dc.staff->GetSpaceSize (dc.score, staff);
    switch (m_type)
    {
        case 0: Arrow (*dc.artist, pts[0], pts[1], true, s, pen); break;
        case 1: Arrow (*dc.artist, pts[0], pts[1], false, s, pen); break;
        case 2:
        case 3:
            if (n >= 3)
            {
                Arrow (*dc.artist, pts[0], pts[1], m_type == 2, s, pen);
                Arrow (*dc.artist, pts[1], pts[2], false, s, pen);
            }
            break;
        case 4:
        case 5:
            if (n >= 4)
            {
                Arrow (*dc.artist, pts[0], pts[1], m_type == 4, s, pen);
                dc.artist->DrawStyledLine (1, (float) pts[1].x, (float) pts[1].y, (float) pts[2].x, (float) pts[2].y, pen);
                Arrow (*dc.artist, pts[2], pts[3], false, s, pen);
            }
            break;
        case 6:
            if (n >= 3)
            {
                dc.artist->DrawLine ((float) pts[0].x, (float) pts[0].y, (float) pts[1].x, (float) pts[1].y, pen);
                dc.artist->DrawLine ((float) pts[1].x, (float) pts[1].y, (float) pts[2].x, (float) pts[2].y, pen);
            }
            break;
        case kSlide:
            if (n >= 3)
            {
                // The line runs directly from start to end, as pts[2] is the end of a three-point
                // slide, and is raised by half its thickness.
                const float w = dc.staff->PageToPixelsF (dc.score, 16, staff);
                dc.artist->DrawLine ((float) pts[0].x, (float) pts[0].y - w / 2, (float) pts[2].x, (float) pts[2].y - w / 2, w);
            }
            break;
        default:
            if (m_type >= 7 && m_type <= 13)
            {
                TPoint a = pts[0], b = pts[1];
                dc.artist->DrawGlyphLine (a, b, kWavyGlyphs[m_type - 7]);
            }
            break;
    }
    dc.artist->PopFont();

    if (guide && dc.bar != nullptr)
    {
        // The guide begins where the start offsets without the child offsets put the bend and ends
        // at the start as drawn, which shows how far the part has moved it.
        const float x0 = (float) dc.bar->SlotToXOffset (dc.staff, m_slot, m_startHOffset);
        const float y0 = (float) dc.staff->OffsetToY (dc.page, m_startVOffset, staff);
        dc.artist->DrawStyledLine (2, x0, y0, (float) pts[0].x, (float) pts[0].y, pen);
    }
}

// The first match wins: start, slide middle, end, bend points, then the amount texts. DragBy reads
// the result: kind 0 is the start, 1 and up a bend point, 100 the end, and part 1 a text. The
// end's amount text is reported as kind 0 with part 1.
bool CBend::HitTest (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    TPoint pts[kMaxShapePoints];
    const int n = CalcShape (at, pts);
    if (n < 2)
        return false;
    const int tol = Tolerance (at, 2);
    auto hit = [&info] (int kind, int text) {
        info.kind = kind;
        info.part = text;
        return true;
    };
    if (PointsNear (pt, pts[0], tol))
        return hit (0, 0);
    if (IsSlide() && n == 3 && PointsNear (pt, pts[1], Tolerance (at, 4)))
        return hit (kHitWholeItem, 0);
    if (PointsNear (pt, pts[n - 1], tol))
        return hit (100, 0);
    const int mids = std::min (PointsInRecord(), n - 2);
    for (int k = 1; k <= mids; ++k)
        if (PointsNear (pt, pts[k], tol))
            return hit (k, 0);
    // Text offsets need the staff to become pixels; the points above can be hit without one.
    if (at.staff == nullptr)
        return false;
    const CStaff& onStaff = *at.staff;
    const int staff = GetStaff();
    const int s = (int) onStaff.GetSpaceSize (at.score, staff);
    auto textHit = [&] (TPoint p, int h, int v) {
        const int x = p.x + onStaff.UnitsToScreen (at.score, h, staff), y = p.y + onStaff.UnitsToScreen (at.score, v, staff);
        // The box is one staff space square with its lower left corner at the text position,
        // however long the text is. GetRect uses the same square.
        return InBox (pt, x, y - s, x + s, y);
    };
    if (m_amount != 0 && textHit (pts[n - 1], m_txHOffset, m_txVOffset))
        return hit (0, 1);
    for (int k = 1; k <= mids; ++k)
    {
        const TBendPoint* p = GetBendPoint (k - 1);
        if (p->amount != 0 && textHit (pts[k], p->txHOffset, p->txVOffset))
            return hit (k, 1);
    }
    return false;
}

TRect CBend::GetRect (const TItemPlace& at)
{
    TPoint pts[kMaxShapePoints];
    const int n = CalcShape (at, pts);
    if (n < 2)
        return TRect { 0, 0, 0, 0 };
    TRect r = Span (pts[0], pts[n - 1]);
    // The extra pixel on each side keeps a level or upright bend from having an empty rectangle:
    // height 0 becomes 2.
    r = TRect { r.x - 1, r.y - 1, r.w + 2, r.h + 2 };
    for (int i = 2; i < n; ++i)
    {
        const TRect seg = Span (pts[i - 1], pts[i]);
        if (seg.w > 0 && seg.h > 0)
            r = Unite (r, seg);
    }
    if (at.staff != nullptr)
    {
        const int staff = GetStaff();
        const int s = (int) at.staff->GetSpaceSize (at.score, staff);
        auto text = [&] (TPoint p, int h, int v) {
            const int x = p.x + at.staff->UnitsToScreen (at.score, h, staff), y = p.y + at.staff->UnitsToScreen (at.score, v, staff);
            r = Unite (r, TRect { x, y - s, s, s });
        };
        if (m_amount != 0)
            text (pts[n - 1], m_txHOffset, m_txVOffset);
        const int mids = std::min (PointsInRecord(), n - 2);
        for (int k = 1; k <= mids; ++k)
            if (const TBendPoint* p = GetBendPoint (k - 1); p->amount != 0)
                text (pts[k], p->txHOffset, p->txVOffset);
    }
    return TRect { r.x - 2, r.y - 2, r.w + 4, r.h + 4 };
}

// Applies one step of a drag, with dx, dy and slotDX added to what the fields already hold.
void CBend::DragBy (TDragInfo& drag)
{
    // Read before the next lines may change drag.hit.kind, so this call still moves the handle
    // that was hit, while a later call with the same drag sees the whole item.
    const int kind = drag.hit.kind;
    const bool text = drag.hit.part == 1;
    if (drag.option || (kind == 0 && ! text && ! IsSlide()))
        drag.hit.kind = kHitWholeItem; // the drop moves the whole item
    if (drag.command && kind != kHitWholeItem)
    {
        NudgePoint (drag);
        return;
    }
    const int n = PointsInRecord();
    // Sums stop at the 16-bit limits instead of wrapping: 32760 + 20 stays 32767.
    auto add = [] (int16_t& v, int d) { v = (int16_t) std::clamp (v + d, -32768, 32767); };
    if (text)
    {
        if (kind >= 1 && kind <= n)
        {
            add (GetBendPoint (kind - 1)->txHOffset, drag.dx);
            add (GetBendPoint (kind - 1)->txVOffset, drag.dy);
        }
        else if (kind == 0)
        {
            add (m_txHOffset, drag.dx);
            add (m_txVOffset, drag.dy);
        }
        return;
    }
    if (kind == 100)
    {
        add (m_endHOffset, drag.dx);
        add (m_endVOffset, drag.dy);
        // Within one bar these types keep at least 32 slots between start and end: with m_slot
        // 100, an end slot of 110 becomes 132.
        if (GetStatus() == BEND_OBJ && m_type >= 7 && m_type <= 31 && m_endBar == 0 && m_endSlot < m_slot + 32)
            m_endSlot = (int16_t) (m_slot + 32);
        // The last bend point follows the end sideways, so the final arrow keeps its width.
        if (GetStatus() == BEND_OBJ && (m_type == 4 || m_type == 5) && n >= 1)
            add (GetBendPoint (n - 1)->slot, drag.slotDX);
    }
    else if (kind >= 1 && kind <= n)
    {
        TBendPoint* p = GetBendPoint (kind - 1);
        add (p->slot, drag.slotDX);
        // A point stays 50 slots clear of both ends, counting 1024 slots to a bar. With m_endBar
        // 1, m_endSlot 100 and m_slot 200, e is 1074 and the point's slot is at most 874. The
        // upper limit is tested first.
        const int e = m_endBar * 1024 + m_endSlot - 50;
        if (m_slot + p->slot >= e)
            p->slot = (int16_t) (e - m_slot);
        else if (p->slot <= 49)
            p->slot = 50;
        if (GetStatus() == BEND_OBJ && FirstPointAboveStart (m_type) && kind == 2)
            ; // the held point keeps its height
        else if (GetStatus() == BEND_OBJ && (m_type == 4 || m_type == 5))
            for (int i = 0; i < std::min (n, 2); ++i)
                add (GetBendPoint (i)->vOffset, drag.dy);
        else
            add (p->vOffset, drag.dy);
    }
    else if (kind == kHitWholeItem)
    {
        // The whole item moves along one axis per call, and both ends take the same step, so the
        // shape is unchanged.
        if (drag.hLock)
        {
            add (m_startHOffset, drag.dx);
            add (m_endHOffset, drag.dx);
        }
        else
        {
            add (m_startVOffset, drag.dy);
            add (m_endVOffset, drag.dy);
        }
    }
    else if (kind == 0)
    {
        add (m_startHOffset, drag.dx);
        add (m_startVOffset, drag.dy);
        if (! IsSlide())
        {
            if (n == 2)
            {
                // Point 2 is stored relative to the start, so the opposite step holds it in place:
                // if the start goes down 5, a vOffset of -20 becomes -25. Point 1 is not corrected
                // and goes with the start.
                add (GetBendPoint (1)->slot, -drag.slotDX);
                add (GetBendPoint (1)->vOffset, -drag.dy);
            }
            else if (n == 0)
            {
                // Without bend points the end goes with the start. A slide is excluded above, so
                // its start moves alone and its slope changes.
                add (m_endHOffset, drag.dx);
                add (m_endVOffset, drag.dy);
            }
        }
    }
}
