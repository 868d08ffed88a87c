/*
 * Places, draws, hit tests, drags, plays and converts shapes that share one record layout, with
 * m_type choosing between line, curve, wedge and boxes. GetEndPoints is the base of the geometry:
 * CalcShape and GetRect build on it, and drawing and hit testing use all three. A drag runs
 * through BeginDrag, DragBy and EndDrag. Horizontal movement gathers in file-level variables that
 * GetEndPoints adds for the dragged shape, and EndDrag stores it; vertical movement goes straight
 * into the offsets. Radius and control points lie behind the common fields and are reached by byte
 * position.
 */
#include "items/CGraphic.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "app/Helpers.h"
#include "formats/CChunkFile.h"
#include "items/ItemGeometry.h"
#include "items/ItemXml.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
// The shape being dragged, the running movements of its start and end (page units) and its
// flip bit when the drag began.
const CGraphic* sDraggedGraphic = nullptr;
int sGraphicStartDX = 0, sGraphicEndDX = 0;
bool sDragFlip = false;

// Radius and control slots share byte 76, because a record is either a rounded rectangle or a
// curve. The type must therefore be known before these bytes are read.
constexpr int kRadiusAt = 76, kMidSlotAt = 76, kMidVOffsetAt = 80;
// Music-font sizes of the jazz arrow glyph by pen step.
constexpr int kArrowSizes[12] = { 1, 8, 10, 12, 18, 24, 38, 56, 64, 80, 100, 120 };
constexpr int kJazzArrow = 0xEB88;

// The shape fields lie past the base class in the record: the address goes through an integer
// so that the optimiser does not bound it by the C++ object's size.
uint8_t* FieldAt (const CGraphic& g, int at)
{
    return reinterpret_cast<uint8_t*> (reinterpret_cast<uintptr_t> (g.Bytes()) + (uintptr_t) at);
}

// Copying the bytes avoids any demand on the alignment or declared type of the address.
int16_t Field (const CGraphic& g, int at)
{
    int16_t v;
    std::memcpy (&v, FieldAt (g, at), 2);
    return v;
}

// Values beyond 16 bits stop at the limit instead of wrapping: 40000 is stored as 32767.
void SetField (CGraphic& g, int at, int v)
{
    const int16_t s = (int16_t) std::clamp (v, -32768, 32767);
    std::memcpy (FieldAt (g, at), &s, 2);
}


bool HandlesShown (const CGraphic& g, const TDrawContext& dc)
{
    return g.IsSelected() && ! dc.OnPaper() && ! dc.playing;
}

// At least one pixel, so a thin pen stays visible at small scales.
float PenWidth (const CScore* score, const CStaff& staff, const CGraphic& g) { return std::max (1.0f, staff.PageToPixelsF (score, g.m_penWidth, g.GetStaff())); }

// Accepts corners in either order and never gives an empty box: (10, 5) and (4, 5) give x 4, y 5,
// width 6, height 1.
TRect Normalised (int x1, int y1, int x2, int y2)
{
    return { std::min (x1, x2), std::min (y1, y2), std::max (1, std::abs (x2 - x1)), std::max (1, std::abs (y2 - y1)) };
}

// Arrowhead or jazz arrow glyph at `tip`, pointing from `from`.
void DrawArrow (const TDrawContext& dc, const CGraphic& g, TPoint from, TPoint tip, bool filled)
{
    const float m = (float) g.m_penWidth / 16.0f;
    // Picks the glyph step from the pen width: 4, 8 and 12 give steps 1, 2 and 3, and 16 gives 4.
    // Sixteenths are exact in a float, so comparing with == works here.
    const int o = m == 0.25f ? 1 : m == 0.5f ? 2 : m == 0.75f ? 3 : (int) m + 3;
    const float t = dc.staff->UnitsToScreen16 (dc.score, g.GetStaff(), (float) (g.m_penWidth / 8 + 5));
    const float u = 0.75f * t;
    const float dx = (float) (tip.x - from.x), dy = (float) (tip.y - from.y);
    // Both points may coincide; a length of at least 1 keeps the divisions below defined.
    const float len = std::max (1.0f, std::hypot (dx, dy));
    if (! Jazz (dc.score))
    {
        juce::Point<float> a ((float) from.x, (float) from.y);
        // The point handed over lies beyond the tip, by three quarters of the head's size in the
        // arrow's direction.
        juce::Point<float> b ((float) tip.x + dx / len * u, (float) tip.y + dy / len * u);
        dc.artist->DrawArrowHead (a, b, false, filled, t, t);
        return;
    }
    // pens of 9 points or more take the largest glyph
    const float size = dc.staff->UnitsToScreen16 (dc.score, g.GetStaff(), (float) kArrowSizes[std::clamp (o, 0, 11)]);
    dc.artist->PushFont();
    dc.artist->UseMusicFont (-1, size);
    const float w = (float) dc.artist->GetGlyphWidth (kJazzArrow);
    const int degrees = (int) std::lround (std::atan2 (dy, dx) * 180.0 / juce::MathConstants<double>::pi);
    // Shifts the glyph a quarter of its size back along the arrow and half its width sideways. For
    // an arrow pointing right that is size / 4 to the left and w / 2 up.
    const float x = (float) tip.x - dx / len * size / 4.0f + dy / len * w / 2.0f;
    const float y = (float) tip.y - dy / len * size / 4.0f - dx / len * w / 2.0f;
    dc.artist->TextRotated (juce::String::charToString ((juce::juce_wchar) kJazzArrow), x, y, degrees);
    dc.artist->PopFont();
}

void DrawHandles (const TDrawContext& dc, const CGraphic& g, const TPoint* pts, int n)
{
    const int h = std::max (1, (int) CScoreItem::PageToPixels (dc.score, 3.0f));
    for (int i = 0; i < n; ++i)
        dc.artist->DrawHandle (pts[i].x, pts[i].y, h, false, dc.dragging);
}
} // namespace

CGraphic::CGraphic()
{
    // Clears everything behind the item header, so offsets, flags and playback values start at
    // zero; the header itself is filled in next.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (GRAPHIC_OBJ, kLength);
}

// Rounded rectangles and curves carry extra fields behind the common record, so a change of type
// must be followed by setting this length.
int CGraphic::LengthOfType (int type) { return type == kRoundRect ? 78 : type == kCurve ? 84 : kLength; }

// A record of another type, or one too short to hold a radius, gives 0 and its trailing bytes are
// not read.
int CGraphic::GetRadius() const { return m_type == kRoundRect && GetLength() >= 78 ? Field (*this, kRadiusAt) : 0; }

void CGraphic::SetRadius (int r)
{
    if (m_type == kRoundRect && GetLength() >= 78)
        SetField (*this, kRadiusAt, r);
}

// Index 0 reads byte 76 and index 1 byte 78. A wrong type, a short record or another index gives
// 0.
int CGraphic::GetMidSlot (int i) const
{
    return m_type == kCurve && GetLength() >= 84 && i >= 0 && i < 2 ? Field (*this, kMidSlotAt + 2 * i) : 0;
}

int CGraphic::GetMidVOffset (int i) const
{
    return m_type == kCurve && GetLength() >= 84 && i >= 0 && i < 2 ? Field (*this, kMidVOffsetAt + 2 * i) : 0;
}

// Ignores calls for other shapes and for records still shorter than 84 bytes, so type and length
// must be set first.
void CGraphic::SetMidPoint (int i, int slot, int vOffset)
{
    if (m_type != kCurve || GetLength() < 84 || i < 0 || i > 1)
        return;
    SetField (*this, kMidSlotAt + 2 * i, slot);
    SetField (*this, kMidVOffsetAt + 2 * i, vOffset);
}

// A shape without its own version erases nothing when it is opaque.
void CGraphic::EraseShape (const TDrawContext&, const TRect&) {}

// Without a measure or staff both points are (0, 0); otherwise start and end are placed each on
// their own staff.
void CGraphic::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    start = end = { 0, 0 };
    if (at.bar == nullptr || at.staff == nullptr)
        return;
    CBar& bar = *at.bar;
    const CStaff& staff = *at.staff;
    int endBar = std::max<int> (0, m_endBar), endSlot = m_endSlot;
    const int numBars = bar.m_pScore != nullptr ? bar.m_pScore->GetNumBars() : bar.m_number + 1;
    // An end past the last measure goes to the far end of that one. In a score of 10, number 8
    // with a span of 3 becomes span 1 at slot 1023. The record itself is not changed.
    if (endBar > 0 && bar.m_number + endBar >= numBars)
    {
        endBar = numBars - bar.m_number - 1;
        endSlot = 1023;
    }
    // Just the horizontal drag distance is added, because DragBy has already put the vertical one
    // into the offsets.
    const bool dragged = sDraggedGraphic == this;
    start = { bar.SlotToXOffset (&staff, m_slot, m_startHOffset + (dragged ? sGraphicStartDX : 0)), staff.OffsetToY (at.page, m_startVOffset, GetStaff()) };
    end = { bar.GetSpanX (&staff, endBar, endSlot, m_endHOffset + (dragged ? sGraphicEndDX : 0), true),
            staff.OffsetToY (at.page, m_endVOffset, std::clamp<int> (m_endStaff, 0, 3)) };
}

// Always fills four points, so pts needs that room. A curve gets its Bezier points in order, other
// shapes the corners of their box; in both cases pts[0] is the start and pts[3] the end.
int CGraphic::CalcShape (const TItemPlace& at, TPoint* pts)
{
    if (at.bar == nullptr || at.staff == nullptr)
    {
        std::fill (pts, pts + 4, TPoint { 0, 0 });
        return 4;
    }
    const CStaff& staff = *at.staff;
    TPoint s, e;
    GetEndPoints (at, s, e);
    if (m_type == kCurve)
    {
        pts[0] = s;
        // Control x is a share of the span: slot 256 over 400 pixels lies 100 right of the start.
        // Control y counts from the start's offset, so it does not follow the end's height.
        for (int i = 0; i < 2; ++i)
            pts[i + 1] = { s.x + GetMidSlot (i) * (e.x - s.x) / 1024,
                           staff.OffsetToY (at.page, m_startVOffset + GetMidVOffset (i), GetStaff()) };
        pts[3] = e;
        return 4;
    }
    pts[0] = s;
    pts[1] = { e.x, s.y };
    pts[2] = { s.x, e.y };
    pts[3] = e;
    return 4;
}

TRect CGraphic::GetRect (const TItemPlace& at)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    TPoint p[4];
    CalcShape (at, p);
    if (m_type == kCurve)
    {
        // A Bezier curve stays within the hull of its four points, so their box encloses it. One
        // pixel is added on each side.
        int l = p[0].x, t = p[0].y, r = l, b = t;
        for (const TPoint& q : p)
        {
            l = std::min (l, q.x);
            t = std::min (t, q.y);
            r = std::max (r, q.x);
            b = std::max (b, q.y);
        }
        return { l - 1, t - 1, r - l + 2, b - t + 2 };
    }
    TRect r = Normalised (p[0].x, p[0].y, p[3].x, p[3].y);
    // With x 11 and width 10 the right edge 21 is already odd, x drops to 10 and the width becomes
    // 11.
    if (m_penStyle == 2 && m_type <= kRoundRect)
    {
        // dotted frames keep their dots on whole pixels at both edges
        const int right = (r.x + r.w) | 1;
        r.x &= ~1;
        r.w = std::max (1, right - r.x);
    }
    return r;
}

bool CGraphic::IntersectsRect (const TItemPlace& at, const TRect& r)
{
    // A line counts as inside when one of its ends is. A rectangle crossed by the middle of a line
    // alone does not take it.
    if (m_type != kLine)
        return CBarItem::IntersectsRect (at, r);
    TPoint s, e;
    GetEndPoints (at, s, e);
    auto inside = [&r] (TPoint p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; };
    return inside (s) || inside (e);
}

void CGraphic::Draw (const TDrawContext& dc)
{
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr)
        return;
    DrawItem (dc);
}

// Lines and curves, wedges, and boxes take separate branches. Each sets the colour, draws the
// outline, then the handles on top, and resets the colour before it leaves.
void CGraphic::DrawItem (const TDrawContext& dc)
{
    // A shape with pen width 0 has no outline, but while dragging one is drawn so that its
    // movement can be seen.
    const bool outline = m_penWidth != 0 || dc.dragging;
    const int staff = GetStaff();
    TPoint s, e;
    const CStaff& staffRec = *dc.staff;
    const TItemPlace at = PlaceOf (dc);
    GetEndPoints (at, s, e);
    if (m_type == kLine || m_type == kCurve)
    {
        SetDrawColor (dc, IsSelected() && ! dc.OnPaper(), -1);
        TPoint p[4];
        CalcShape (at, p);
        // An arrow needs a point it comes from. On a line that is the opposite end; a curve
        // replaces both below.
        TPoint startFrom = e, endFrom = s;
        if (m_type == kLine)
        {
            if (outline)
                dc.artist->DrawStyledLine (m_penStyle, (float) s.x, (float) s.y, (float) e.x, (float) e.y, PenWidth (dc.score, staffRec, *this));
        }
        else
        {
            int curve[8] = { p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y };
            // On screen a curve is drawn with three quarters of the pen width, on paper with all
            // of it.
            if (outline)
                dc.artist->DrawBezier (curve, m_penStyle, PenWidth (dc.score, staffRec, *this) * (dc.OnPaper() ? 1.0f : 0.75f));
            // Ten steps need eleven points. The first and last steps give the arrows the curve's
            // direction at its ends, which a straight line between the ends would miss.
            TPoint flat[11];
            BezierToPoints (p, flat, 10);
            startFrom = flat[1];
            endFrom = flat[9];
        }
        // The start arrow is filled only for an opaque shape, whereas the end arrow below is
        // always filled.
        if (Has (kArrowStart))
            DrawArrow (dc, *this, startFrom, s, Has (kOpaque));
        if (Has (kArrowEnd))
            DrawArrow (dc, *this, endFrom, e, true);
        if (HandlesShown (*this, dc))
        {
            if (m_type == kLine)
            {
                const TPoint ends[2] = { s, e };
                DrawHandles (dc, *this, ends, 2);
            }
            else
                DrawHandles (dc, *this, p, 4);
        }
        ResetDrawColor (dc);
        return;
    }
    if (m_type == kWedge)
    {
        int x1 = s.x, x2 = e.x;
        if (Has (kFlipH))
            std::swap (x1, x2);
        // Normalising loses the direction of the wedge, so x2 < x1 is passed separately to tell
        // which way it points.
        TRect box = Normalised (x1, s.y, x2, e.y);
        SetDrawColor (dc, IsSelected() && ! dc.OnPaper(), -1);
        if (outline)
        {
            int r4[4] = { box.x, box.y, box.w, box.h };
            dc.artist->DrawShape (r4, 5, m_penStyle, x2 < x1, Has (kOpaque) ? 1.0f : 0.0f, PenWidth (dc.score, staffRec, *this));
        }
        if (HandlesShown (*this, dc))
        {
            const TPoint c[4] = { { box.x, box.y }, { box.x + box.w, box.y }, { box.x, box.y + box.h }, { box.x + box.w, box.y + box.h } };
            DrawHandles (dc, *this, c, 4);
        }
        ResetDrawColor (dc);
        return;
    }
    const TRect r = GetRect (at);
    // Erasing comes before the outline, or it would wipe out part of the frame.
    if (Has (kOpaque))
        EraseShape (dc, r);
    SetDrawColor (dc, IsSelected() && ! dc.OnPaper(), -1);
    if (outline)
    {
        int r4[4] = { r.x, r.y, r.w, r.h };
        dc.artist->DrawShape (r4, m_type, m_penStyle, false, m_type == kRoundRect ? PageToPixels (dc.score, (float) GetRadius()) : 0.0f,
                            PenWidth (dc.score, staffRec, *this));
    }
    if (HandlesShown (*this, dc))
    {
        const int h = std::max (1, (int) PageToPixels (dc.score, 3.0f));
        // The handles stand outside the corners by their own size. HitTest looks for them at the
        // same places, so both must change together.
        const TPoint c[4] = { { r.x - h, r.y - h }, { r.x + r.w + h, r.y - h }, { r.x - h, r.y + r.h + h }, { r.x + r.w + h, r.y + r.h + h } };
        DrawHandles (dc, *this, c, 4);
    }
    ResetDrawColor (dc);
    (void) staff;
}

// Reports what was hit as a kind that DragBy understands: -0x7fff is the whole shape and 0 to 3
// are corners or points. On a curve 4 is the path; on a box 5 to 8 are the left, right, top and
// bottom edges.
bool CGraphic::HitTest (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return false;
    auto hit = [&info] (int kind) {
        info.kind = kind;
        return true;
    };
    const int near = std::max (1, (int) PageToPixels (at.score, 3.0f));
    const int g = (int) PageToPixels (at.score, (float) m_penWidth);
    if (m_type == kLine)
    {
        TPoint s, e;
        GetEndPoints (at, s, e);
        if (PointsNear (pt, s, near))
            return hit (1);
        if (PointsNear (pt, e, near))
            return hit (3);
        const int lo = std::min (s.y, e.y), hi = std::max (s.y, e.y);
        // Upright and level lines have their own tests. They also catch a line whose ends
        // coincide, so the length that divides below cannot be zero.
        if (s.x == e.x)
            return pt.x >= s.x && pt.x < s.x + g / 32 + 1 && pt.y >= lo && pt.y <= hi ? hit (-0x7fff) : false;
        if (s.y == e.y)
            return pt.y >= s.y && pt.y < s.y + g / 32 + 1 && pt.x >= std::min (s.x, e.x) && pt.x <= std::max (s.x, e.x) ? hit (-0x7fff)
                                                                                                           : false;
        const float dx = (float) (e.x - s.x), dy = (float) (e.y - s.y);
        const float len = std::hypot (dx, dy);
        const float along = ((float) (pt.x - s.x) * dx + (float) (pt.y - s.y) * dy) / len;
        const float across = std::abs ((float) (pt.x - s.x) * dy - (float) (pt.y - s.y) * dx) / len;
        return along >= 0.0f && along <= len && across <= (float) (3 * (g / 32) + 3) / 2.0f ? hit (-0x7fff) : false;
    }
    if (m_type == kCurve)
    {
        TPoint p[4];
        CalcShape (at, p);
        // Control points can be grabbed only while the curve is selected, when they are also shown
        // as handles.
        if (IsSelected())
            for (int i = 0; i < 4; ++i)
                if (PointsNear (pt, p[i], near))
                    return hit (i);
        TPoint flat[11];
        BezierToPoints (p, flat, 10);
        const float tol = at.staff->UnitsToScreen16 (at.score, GetStaff(), 3.0f);
        for (int i = 0; i < 10; ++i)
        {
            const TPoint a = flat[i], b = flat[i + 1];
            // Each of the ten pieces is tested at the mouse's x, comparing heights. For an upright
            // piece the start's height is used, which avoids dividing by zero.
            if (pt.x < std::min (a.x, b.x) || pt.x > std::max (a.x, b.x))
                continue;
            const float y = a.x == b.x ? (float) a.y : (float) a.y + (float) (b.y - a.y) * (float) (pt.x - a.x) / (float) (b.x - a.x);
            if (std::abs ((float) pt.y - y) <= std::max (tol, 1.0f))
                return hit (4);
        }
        return false;
    }
    const TRect r = GetRect (at);
    const int h = near;
    // Corners come before edges and inside. Kind 1 is top left, 3 bottom right, 0 bottom left and
    // 2 top right, matching the offsets that DragBy moves.
    if (PointsNear (pt, { r.x - h, r.y - h }, h))
        return hit (1);
    if (PointsNear (pt, { r.x + r.w + h, r.y + r.h + h }, h))
        return hit (3);
    if (PointsNear (pt, { r.x - h, r.y + r.h + h }, h))
        return hit (0);
    if (PointsNear (pt, { r.x + r.w + h, r.y - h }, h))
        return hit (2);
    // The band around an edge grows with the pen: up to 31 pixels it is 2 to each side, from 32 on
    // 4.
    const int t = 2 * (g / 32) + 2;
    if (pt.y >= r.y && pt.y <= r.y + r.h)
    {
        if (std::abs (pt.x - r.x) <= t)
            return hit (5);
        if (std::abs (pt.x - (r.x + r.w)) <= t)
            return hit (6);
    }
    if (pt.x >= r.x && pt.x <= r.x + r.w)
    {
        if (std::abs (pt.y - r.y) <= t)
            return hit (7);
        if (std::abs (pt.y - (r.y + r.h)) <= t)
            return hit (8);
        // Inside and away from the edges the whole box is taken, even when it is not opaque.
        if (pt.y > r.y && pt.y < r.y + r.h)
            return hit (-0x7fff);
    }
    return false;
}


// Must come before the first DragBy, since distances left from an earlier drag would otherwise be
// added to this one.
void CGraphic::BeginDrag()
{
    sDragFlip = Has (kFlipH);
    sDraggedGraphic = this;
    sGraphicStartDX = sGraphicEndDX = 0;
}

// Applies one step of movement to the parts that the kind stands for. The horizontal share of
// start and end waits in the file-level variables, while the vertical share is stored at once,
// limited to 16 bits.
void CGraphic::DragBy (const TItemPlace& at, int kind, int dx, int dy, bool option, bool shift)
{
    if (m_type == kCurve)
    {
        // With option held a curve moves as a whole, whichever point was taken; this kind passes
        // the first switch and is handled by the second.
        if (option)
            kind = -0x7fff;
        // control points move in 1/1024 of the span
        int slots = 0;
        if (kind == 1 || kind == 2 || kind == 4)
        {
            TPoint s, e;
            GetEndPoints (at, s, e);
            const int span = e.x - s.x;
            // A step of 10 pixels on a span of 200 makes 51 slots. A curve without width has no
            // scale to convert with, so its control points then move only vertically.
            if (span != 0)
                slots = (int) PageToPixels (at.score, (float) dx) * 1024 / span;
        }
        switch (kind)
        {
            case 0:
                sGraphicStartDX += dx;
                AddClamped (m_startVOffset, dy);
                // the control points keep their place on the page
                for (int i = 0; i < 2; ++i)
                    SetMidPoint (i, GetMidSlot (i), GetMidVOffset (i) - dy);
                return;
            case 1:
            case 2: SetMidPoint (kind - 1, GetMidSlot (kind - 1) + slots, GetMidVOffset (kind - 1) + dy); return;
            case 3:
                sGraphicEndDX += dx;
                AddClamped (m_endVOffset, dy);
                return;
            // Dragging the path moves both control points and leaves the ends in place, so the
            // curve bends.
            case 4:
                for (int i = 0; i < 2; ++i)
                    SetMidPoint (i, GetMidSlot (i) + slots, GetMidVOffset (i) + dy);
                return;
            default: break;
        }
    }
    switch (kind)
    {
        case -0x7fff:
            sGraphicStartDX += dx;
            sGraphicEndDX += dx;
            AddClamped (m_startVOffset, dy);
            AddClamped (m_endVOffset, dy);
            break;
        // Bottom left is made of the start's x and the end's y; kind 2, top right, of the other
        // two.
        case 0:
            sGraphicStartDX += dx;
            AddClamped (m_endVOffset, dy);
            break;
        case 1:
            sGraphicStartDX += dx;
            AddClamped (m_startVOffset, dy);
            break;
        case 2:
            sGraphicEndDX += dx;
            AddClamped (m_startVOffset, dy);
            break;
        case 3:
            // With shift both directions take the sum: a step of 3 right and 2 down makes the box
            // 5 wider and 5 higher.
            if (shift && m_type != kLine && m_type != kCurve)
            {
                sGraphicEndDX += dx + dy;
                AddClamped (m_endVOffset, dx + dy);
            }
            else
            {
                sGraphicEndDX += dx;
                AddClamped (m_endVOffset, dy);
            }
            break;
        case 5: sGraphicStartDX += dx; break;
        case 6: sGraphicEndDX += dx; break;
        case 7: AddClamped (m_startVOffset, dy); break;
        case 8: AddClamped (m_endVOffset, dy); break;
        default: break;
    }
}

void CGraphic::EndDrag()
{
    // Only the shape that began the drag takes the gathered distances. They are cleared in any
    // case, so a second call adds nothing.
    if (sDraggedGraphic == this)
    {
        AddClamped (m_startHOffset, sGraphicStartDX);
        AddClamped (m_endHOffset, sGraphicEndDX);
    }
    sDraggedGraphic = nullptr;
    sGraphicStartDX = sGraphicEndDX = 0;
}

void CGraphic::BeginDrag (TDragInfo& drag)
{
    const int kind = drag.hit.kind;
    if (kind != -0x7fff && ! drag.option)
    {
        // handles that move the end take the end as the drag's reference
        TPoint pts[4];
        // CalcShape puts the end in pts[3] for each type, so no type needs its own treatment here.
        CalcShape (drag.place, pts);
        if (kind == 2 || kind == 3 || kind == 6)
        {
            drag.reference.x = pts[3].x - 1;
            drag.at.m_bFollowItem = 0;
        }
        if (kind == 0 || kind == 3 || kind == 8)
            drag.reference.y = pts[3].y - 1;
    }
    BeginDrag();
}

void CGraphic::DragBy (TDragInfo& drag) { DragBy (drag.place, drag.hit.kind, drag.dx, drag.dy, drag.option, drag.shift); }

void CGraphic::EndDrag (TDragInfo& drag)
{
    // placed again, the shape's movements are in its new place; else they go to the offsets
    if (DropDragged (*this, drag))
        sGraphicStartDX = sGraphicEndDX = 0;
    EndDrag();
}

CBarItem* CGraphic::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    // Puts start and end in order before the base class places the item, so the new offsets are
    // made from points already exchanged.
    if (m_type != kLine && m_type != kCurve)
    {
        // a box is kept with its start at the top left
        if (b.m_point.x < a.m_point.x)
        {
            std::swap (a.m_point.x, b.m_point.x);
            // Exchanging left and right would turn the wedge round; toggling its flip keeps it
            // pointing the same way on the page.
            if (m_type == kWedge)
                Set (kFlipH, ! Has (kFlipH));
        }
        if (b.m_point.y < a.m_point.y)
            std::swap (a.m_point.y, b.m_point.y);
    }
    else if (b.m_point.x < a.m_point.x)
    {
        // a line or curve runs from left to right: the same path from its other end
        std::swap (a.m_point, b.m_point);
        if (m_type == kLine)
        {
            // The arrows change ends along with the points, so each stays where it was on the
            // page.
            const bool start = Has (kArrowStart), end = Has (kArrowEnd);
            Set (kArrowStart, end);
            Set (kArrowEnd, start);
        }
        else
        {
            // Reversing the path mirrors and exchanges the control points: slots 256 and 512
            // become 512 and 768. Their heights counted from the old start and now count from the
            // old end, so the difference is added.
            const int shift = m_startVOffset - m_endVOffset;
            const int slot0 = GetMidSlot (0), v0 = GetMidVOffset (0);
            SetMidPoint (0, 1024 - GetMidSlot (1), GetMidVOffset (1) + shift);
            SetMidPoint (1, 1024 - slot0, v0 + shift);
        }
    }
    // Taken before the base call, which receives b by reference and could change it.
    const int endX = b.m_point.x;
    auto* placed = static_cast<CGraphic*> (CBarItem::DragTo (a, b, drag));
    if (placed == nullptr)
        return nullptr;
    if (! placed->Has (kStretchable) && a.m_pBar != nullptr)
    {
        // keeps its width wherever it lands: the end hangs on its own slot
        placed->m_endBar = 0;
        placed->m_endSlot = placed->m_slot;
        placed->m_endHOffset = (int16_t) std::clamp (a.m_pBar->XToHOffset (endX, placed->m_slot, (CScoreItem*) a.m_pStaff, a.m_pStaff), -32768, 32767);
    }
    if (a.m_pBar != nullptr && a.m_pBar->m_pScore != nullptr)
        a.m_pBar->m_pScore->SetCursor (a);
    return placed;
}

// Horizontal steps are plain additions. Vertical ones go through the staff's StepOffset for start
// and end alike, or are added directly when there is no staff; dy has its sign reversed in both
// cases.
void CGraphic::NudgeBy (const TItemPlace& at, int dx, int dy)
{
    AddClamped (m_startHOffset, dx);
    AddClamped (m_endHOffset, dx);
    if (dy == 0)
        return;
    if (at.staff == nullptr)
    {
        AddClamped (m_startVOffset, -dy);
        AddClamped (m_endVOffset, -dy);
        return;
    }
    m_startVOffset = (int16_t) at.staff->StepOffset (at.page, m_startVOffset, -dy);
    m_endVOffset = (int16_t) at.staff->StepOffset (at.page, m_endVOffset, -dy);
}

// Controller numbers are stored one higher, with 0 for none: a stored 8 gives 7, and 0 or another
// index gives -1.
int CGraphic::GetCtrlNum (int i) const
{
    const int v = i == 0 ? m_playback.ctrlNum0 : i == 1 ? m_playback.ctrlNum1 : 0;
    return v > 0 ? v - 1 : -1;
}

// A value counts only when it is positive and the velocity type is 1; otherwise -1 says there is
// none.
int CGraphic::GetVelocity() const
{
    return m_playback.velValue > 0 && m_playback.velocityType == 1 ? m_playback.velValue : -1;
}

// Fills the event and returns 2, or returns 0 and leaves it untouched without a track measure.
int CGraphic::GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev)
{
    if (trkBar == nullptr)
        return 0;
    const CTrkBar& tb = *trkBar;
    ev.startBar = tb.m_number;
    ev.startClock = GetPlayClock();
    ev.startSlot = m_slot;
    ev.voice = GetVoice();
    ev.endSlot = std::clamp<int> (m_endSlot, 0, 1023);
    ev.playback = m_playback;
    CScore* score = tb.m_pScore;
    const int last = score != nullptr ? score->GetNumBars() - 1 : tb.m_number;
    // The end measure is kept between the start and the last one. The inner max holds the upper
    // bound at the start or above, as std::clamp requires.
    const int endIndex = std::clamp<int> (tb.m_number + std::max<int> (0, m_endBar), tb.m_number, std::max<int> (tb.m_number, last));
    ev.endBar = endIndex;
    int clocks = 0;
    // The end clock counts from the beginning of the start measure. From measure 4 to 6, the
    // lengths of 4 and 5 are added and the end slot's clock within 6 comes on top.
    for (int b = tb.m_number; b < endIndex && score != nullptr; ++b)
        clocks += score->GetBar (b)->GetTotalClocks();
    const CBar* endBar = score != nullptr ? score->GetBar (endIndex) : nullptr;
    ev.endClock = clocks + (endBar != nullptr ? endBar->SlotToClock (ev.endSlot) : 0);
    return 2;
}

void CGraphic::ConvertOld()
{
    CBarItem::ConvertOld();
    const uint8_t b = m_flags2;
    // Rearranges the old flag bits: 4 goes to 3, 7 to 0, 5 to 1 and 6 to 2, while the low four
    // move up by four. So 0x90 becomes 0x09 and 0x21 becomes 0x12.
    m_flags2 = (uint8_t) (((b >> 1) & 8) | (b >> 7) | (((b << 4) | (b >> 4)) & 0xF6));
    Swap16 (m_penStyle);
    Swap16 (m_penWidth);
    // Must follow the byte swap. Old widths are scaled by eight, so 2 becomes 16, and a product
    // above 32767 is held there.
    m_penWidth = (int16_t) std::clamp (m_penWidth * 8, 0, 32767);
    for (int16_t* v : { &m_startHOffset, &m_startVOffset, &m_endHOffset, &m_endVOffset })
        Swap16Units (*v);
    for (int16_t* v : { &m_endBar, &m_endSlot, &m_endStaff })
        Swap16 (*v);
    m_type = (uint8_t) std::min<int> (m_type, kWedge);
    if (gFileVersion >= 1024 && GetLength() >= kLength)
    {
        for (int16_t* v : { &m_playback.attackFromValue, &m_playback.attackToValue, &m_playback.durValue, &m_playback.velValue })
            Swap16 (*v);
    }
    else
    {
        // Records without playback data are muted and get 32 bytes at 44. That moves what follows
        // to byte 76, where radius and control points are read below, so this step has to come
        // first.
        SetMute (true);
        InsertBytes (Bytes() + 44, 32);
    }
    SetLength (LengthOfType (m_type));
    if (m_type == kRoundRect)
    {
        int16_t r = Field (*this, kRadiusAt);
        Swap16 (r);
        SetField (*this, kRadiusAt, r);
    }
    else if (m_type == kCurve)
    {
        for (int i = 0; i < 2; ++i)
        {
            int16_t slot = Field (*this, kMidSlotAt + 2 * i), v = Field (*this, kMidVOffsetAt + 2 * i);
            Swap16 (slot);
            Swap16Units (v);
            SetField (*this, kMidSlotAt + 2 * i, slot);
            SetField (*this, kMidVOffsetAt + 2 * i, v);
        }
    }
    // Comes after the byte swap, since the unswapped number would be limited to a wrong staff.
    m_endStaff = (int16_t) std::clamp<int> (m_endStaff, 0, 3);
}

void CGraphic::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("type", m_type);
    // The two arrow bits are written as one number: 1 for the first, 2 for the second, 3 for both.
    SetNonZeroAttribute (e, "arrows", (m_flags2 >> 1) & 3);
    SetFlagAttribute (e, "opaque", Has (kOpaque));
    SetFlagAttribute (e, "stretchable", Has (kStretchable));
    SetFlagAttribute (e, "useEndStaff", Has (kUseEndStaff));
    SetFlagAttribute (e, "flipHorizontal", Has (kFlipH));
    e.setAttribute ("penStyle", m_penStyle);
    e.setAttribute ("penWidth", m_penWidth);
    SetNonZeroAttribute (e, "startHOffset", m_startHOffset);
    SetNonZeroAttribute (e, "startVOffset", m_startVOffset);
    SetNonZeroAttribute (e, "endBar", m_endBar);
    e.setAttribute ("endSlot", m_endSlot);
    SetNonZeroAttribute (e, "endHOffset", m_endHOffset);
    SetNonZeroAttribute (e, "endVOffset", m_endVOffset);
    SetNonZeroAttribute (e, "endStaff", m_endStaff);
    if (m_type == kRoundRect)
        e.setAttribute ("radius", GetRadius());
    if (m_type == kCurve)
    {
        e.setAttribute ("midSlot", juce::String (GetMidSlot (0)) + "," + juce::String (GetMidSlot (1)));
        e.setAttribute ("midVOffset", juce::String (GetMidVOffset (0)) + "," + juce::String (GetMidVOffset (1)));
    }
    m_playback.WriteXML (e);
}

void CGraphic::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Read while the record still has its old type and length; it serves as the default when the
    // radius attribute is missing.
    const int radius = GetRadius();
    SetSubType (e.getIntAttribute ("type", m_type));
    // a record of a shape's own status keeps that shape
    if (GetStatus() >= GRRECT_OBJ && GetStatus() <= GRWEDGE_OBJ)
        m_type = (uint8_t) (GetStatus() - GRRECT_OBJ);
    // The final type must be settled before this, and the length before the control points,
    // because SetMidPoint ignores a record that is too short.
    SetLength (LengthOfType (m_type));
    m_flags2 = 0;
    // The number 3 becomes 6 and sets both arrow bits. Values outside 0 to 3 are limited first, so
    // they cannot reach other flags.
    m_flags2 = (uint8_t) ((std::clamp (e.getIntAttribute ("arrows", 0), 0, 3)) << 1);
    Set (kOpaque, e.getBoolAttribute ("opaque", false));
    Set (kStretchable, e.getBoolAttribute ("stretchable", false));
    Set (kUseEndStaff, e.getBoolAttribute ("useEndStaff", false));
    // written as "flipHorizontal"; "flipH" is read as well
    Set (kFlipH, e.getBoolAttribute ("flipHorizontal", e.getBoolAttribute ("flipH", false)));
    const int style = e.getIntAttribute ("penStyle", 0);
    // An unknown style falls back to 0 instead of the nearest valid one.
    m_penStyle = (int16_t) (style >= 0 && style <= 2 ? style : 0);
    // Without the attribute the present width stays, unlike the offsets, which go to 0.
    m_penWidth = (int16_t) std::clamp (e.getIntAttribute ("penWidth", m_penWidth), 0, 32767);
    m_startHOffset = GetShortAttribute (e, "startHOffset", 0);
    m_startVOffset = GetShortAttribute (e, "startVOffset", 0);
    m_endBar = (int16_t) std::clamp (e.getIntAttribute ("endBar", 0), 0, 32767);
    m_endSlot = (int16_t) std::clamp (e.getIntAttribute ("endSlot", 0), 0, 1024);
    m_endHOffset = GetShortAttribute (e, "endHOffset", 0);
    m_endVOffset = GetShortAttribute (e, "endVOffset", 0);
    m_endStaff = (int16_t) std::clamp (e.getIntAttribute ("endStaff", 0), 0, 3);
    if (m_type == kRoundRect)
        SetField (*this, kRadiusAt, e.getIntAttribute ("radius", radius));
    if (m_type == kCurve)
    {
        int16_t slots[2] = {}, offsets[2] = {};
        const auto a = juce::StringArray::fromTokens (e.getStringAttribute ("midSlot"), ",", "");
        const auto b = juce::StringArray::fromTokens (e.getStringAttribute ("midVOffset"), ",", "");
        for (int i = 0; i < 2; ++i)
        {
            // Missing numbers count as 0: "300" gives 300 and 0, and a missing attribute gives two
            // zeros.
            slots[i] = (int16_t) std::clamp (i < a.size() ? a[i].getIntValue() : 0, -32768, 32767);
            offsets[i] = (int16_t) std::clamp (i < b.size() ? b[i].getIntValue() : 0, -32768, 32767);
            SetMidPoint (i, slots[i], offsets[i]);
        }
    }
    m_playback.ReadXML (e);
}

