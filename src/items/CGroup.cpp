/*
 * Computes, draws, hit-tests and drags the marks that enclose or bracket notes. Drawing, bounds
 * and hit tests start from the two points of GetEndPoints, which first rewrites the end fields of
 * a brace or vertical bracket, so even a drawing pass can change the record. A drag edits slots,
 * offsets or the glyph size, and EndDrag then re-anchors a vertical bracket to staff positions.
 * Lengths are measured in staff spaces, and y grows downwards.
 */
#include "items/CGroup.h"
#include <algorithm>
#include <cmath>
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TDragInfo.h"
#include "score/TRecordChain.h"

namespace
{
constexpr int kParenLeft = 0xE094, kParenRight = 0xE095, kBrace = 0xE000;

juce::String Glyph (int code) { return juce::String::charToString ((juce::juce_wchar) code); }

// Without a staff the space is 0, so GetRect and HitTest still work but lose their margins.
float Space (const CScore* score, const CStaff* staff, const CBarItem& item)
{
    return staff != nullptr ? staff->GetSpaceSize (score, item.GetStaff()) : 0.0f;
}

// Width of a music glyph at `size` view points, measured by artist.
int GlyphWidth (CArtist& artist, int code, float size)
{
    // The push and pop leave the artist's current font as the caller set it.
    artist.PushFont();
    artist.UseMusicFont (-1, size);
    const int w = artist.GetGlyphWidth (code);
    artist.PopFont();
    return w;
}

// On a tie the lower index wins because the comparison is strict: with staves at 100 and 200, y
// 150 gives staff 0.
int NearestSubStaff (const CPage* page, const CStaff& staff, int y)
{
    int best = 0, bestDist = std::abs (staff.GetStaffY (page, 0) - y);
    for (int s = 1; s < staff.GetNumStaves(); ++s)
        if (const int d = std::abs (staff.GetStaffY (page, s) - y); d < bestDist)
            best = s, bestDist = d;
    return best;
}
} // namespace

CGroup::CGroup()
{
    m_status = GROUP_OBJ;
}

void CGroup::IBarItemAt (const TInsertRecord& rec)
{
    // IBarItem runs first, so the status set after it is the one that stays.
    IBarItem (rec.voice, (int) rec.clock, rec.slot);
    m_status = GROUP_OBJ;
}

float CGroup::GetSizePixels (const CScore* score) const
{
    // A scale percentage of 0 means unscaled. Amount 40 at 75 % gives 30 before the view's zoom is
    // applied.
    float size = (float) m_amount;
    if (GetScalePct() != 0)
        size = size * (float) GetScalePct() / 100.0f;
    return score != nullptr ? score->ScaleToScreenF (size) : size;
}

void CGroup::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    // Done before the base call so that it works on an end tied to the start's slot, bar and
    // horizontal offset. A vertical bracket keeps its own end height, while a brace collapses to a
    // single point below.
    if (m_type == 1 || m_type == 2)
    {
        m_endSlot = m_slot;
        m_endBar = 0;
        m_endHOffset = m_startHOffset;
    }
    CTieType::GetEndPoints (at, start, end);
    if (m_type == 1)
        end = start;
}

// Writes two points, so pts needs room for both; DrawShape refuses fewer.
int CGroup::CalcShape (const TItemPlace& at, TPoint* pts)
{
    GetEndPoints (at, pts[0], pts[1]);
    return 2;
}

void CGroup::DrawShape (const TDrawContext& dc, TPoint* pts, int n)
{
    if (dc.staff == nullptr || dc.artist == nullptr || n < 2)
        return;
    TPoint start = pts[0];
    const TPoint end = pts[1];
    const float space = Space (dc.score, dc.staff, *this);
    const float size = GetSizePixels (dc.score);
    // Paired with the PopFont at the end. The cases below leave by break, not return, so that the
    // pop is reached.
    dc.artist->PushFont();
    dc.artist->UseMusicFont (-1, size);
    dc.artist->SetFontSize (size);
    switch (m_type)
    {
        case 0:
            dc.artist->FitText (Glyph (kParenLeft), space / 2.0f);
            dc.artist->DrawGlyph (kParenLeft, (float) start.x, (float) start.y);
            // Uses the start's y, not the end's, so the pair stays level whatever the end's
            // vertical offset is.
            dc.artist->DrawGlyph (kParenRight, (float) end.x, (float) start.y);
            break;
        case 2:
        case 3:
        {
            const float lw = dc.staff->PageToPixelsF (dc.score, dc.engraver->staffLineUnits, GetStaff());
            // Signed hook length. With a space of 10 and the mark above, t is -10: a vertical
            // bracket's hooks reach 10 to the left of its line, and a horizontal bracket's hooks
            // hang from the line to y + 10. Below, both directions are reversed.
            const float t = IsAbove() ? -space : space;
            if (m_type == 2)
            {
                dc.artist->DrawLine (start.x + t, (float) start.y, (float) start.x, (float) start.y, lw);
                dc.artist->DrawLine ((float) start.x, (float) start.y, (float) end.x, (float) end.y, lw);
                dc.artist->DrawLine (end.x + t, (float) end.y, (float) end.x, (float) end.y, lw);
            }
            else
            {
                dc.artist->DrawLine ((float) start.x, start.y - t, (float) start.x, (float) start.y, lw);
                dc.artist->DrawLine ((float) start.x, (float) start.y, (float) end.x, (float) end.y, lw);
                dc.artist->DrawLine ((float) end.x, end.y - t, (float) end.x, (float) end.y, lw);
            }
            break;
        }
        default:
            if (IsAbove())
            {
                // The state is saved so that the half turn about the start point affects this one
                // glyph and not what is drawn later.
                dc.artist->PushState();
                const int centre[2] = { start.x, start.y };
                dc.artist->Rotate (180, centre);
                dc.artist->SetFontSize (size);
                dc.artist->FitText (Glyph (kBrace), 2.0f * space);
                // Under the half turn, a larger x lies further left on the page, so this moves the
                // glyph's origin left by its own width.
                start.x += dc.artist->GetGlyphWidth (kBrace);
                dc.artist->DrawGlyph (kBrace, (float) start.x, (float) start.y);
                dc.artist->PopState();
            }
            else
                dc.artist->DrawGlyph (kBrace, (float) start.x, start.y + 0.65f * size);
            break;
    }
    dc.artist->PopFont();
}

TRect CGroup::GetRect (const TItemPlace& at)
{
    TPoint start, end;
    GetEndPoints (at, start, end);
    // Glyphs cannot be measured without an artist, so the result is an empty box at the start
    // point, for brackets too.
    if (at.artist == nullptr)
        return TRect { start.x, start.y, 0, 0 };
    const int space = (int) Space (at.score, at.staff, *this);
    const float h = GetSizePixels (at.score);
    TRect r;
    if (m_type == 3)
    {
        const int left = std::min (start.x, end.x);
        // The box is centred on the start's height and ignores the end's. With size 40, space 8
        // and start y 100, it runs from 84 to 116.
        r = TRect { left, (int) (start.y - h / 2) + space / 2, std::max (0, end.x - left), std::max (0, (int) h - space) };
    }
    else if (m_type == 2)
    {
        // the box around the bracket lines
        const int left = IsAbove() ? start.x - space : start.x;
        r = TRect { left, start.y - space, end.x + space - left, end.y + space - (start.y - space) };
    }
    else
    {
        // Glyph marks extend half the size plus half a space above and below the start.
        // Parentheses reach to the far edge of the right glyph, a brace to its own width.
        const int top = (int) (start.y - h / 2) - space / 2, bottom = (int) (start.y + h / 2) + space / 2;
        const int right = m_type == 0 ? end.x + GlyphWidth (*at.artist, kParenRight, h) : start.x + GlyphWidth (*at.artist, kBrace, h);
        r = TRect { start.x, top, right - start.x, bottom - top };
    }
    // A vertical bracket can have its end above its start: start y 100, end y 60 and space 8 give
    // a top of 92 and a height of -24, hence the normalising.
    return NormalizeRect (r);
}

bool CGroup::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    TPoint start, end;
    GetEndPoints (at, start, end);
    // At least one pixel, so that the handles can still be hit when the view is zoomed far out.
    const int tol = std::max (1, (int) PageToPixels (at.score, 2.0f));
    int kind;
    if (m_type == 2 || m_type == 3)
    {
        // The order decides when a short bracket's handles overlap: start, then end, then middle.
        if (PointsNear (pt, start, tol))
            kind = 0;
        else if (PointsNear (pt, end, tol))
            kind = 1;
        else if (PointsNear (pt, TPoint { (start.x + end.x) / 2, (start.y + end.y) / 2 }, tol))
            kind = kHitWholeItem;
        else
            return false;
    }
    else
    {
        const TRect r = GetRect (at);
        const int space = (int) Space (at.score, at.staff, *this);
        if (pt.x < r.x || pt.x >= r.x + r.w || pt.y < r.y || pt.y >= r.y + r.h)
            return false;
        // Keeps the inside of the mark free for the notes it encloses. With space 8 and a box from
        // 100 to 160, x 109 to 151 misses. A box no wider than two spaces has no such gap.
        if (pt.x > r.x + space && pt.x < r.x + r.w - space)
            return false;
        const int third = r.h / 3;
        // With a height of 30, the top 10 pixels give 1, the bottom 10 give 2 and the rest 0; the
        // right parenthesis turns these into 4, 5 and 3.
        kind = pt.y < r.y + third ? 1 : pt.y >= r.y + r.h - third ? 2 : 0;
        if (m_type == 0 && pt.x >= r.x + r.w / 2)
            kind += 3;
    }
    hit.kind = hit.part = kind;
    return true;
}

void CGroup::DragBy (TDragInfo& drag)
{
    const int hit = drag.hit.kind;
    auto add = [] (int16_t& v, int d) { v = (int16_t) std::clamp (v + d, -32768, 32767); };
    auto slotBy = [] (int16_t& v, int d) { v = (int16_t) std::clamp (v + d, 0, 1023); };
    // Size changes use just the direction of the movement: one point per call, however far the
    // mouse went.
    const int step = drag.dy > 0 ? 1 : drag.dy < 0 ? -1 : 0;
    // Moves both ends and returns before any size change, whichever kind of mark it is.
    if (drag.option || hit == kHitWholeItem)
    {
        slotBy (m_slot, drag.slotDX);
        slotBy (m_endSlot, drag.slotDX);
        add (m_startVOffset, drag.dy);
        add (m_endVOffset, drag.dy);
        return;
    }
    switch (m_type)
    {
        case 2:
            slotBy (m_slot, drag.slotDX);
            add (hit != 0 ? m_endVOffset : m_startVOffset, drag.dy);
            // Either handle moves the whole bracket sideways, so the end slot follows the start,
            // as GetEndPoints requires.
            m_endSlot = m_slot;
            return;
        case 3:
            if (hit != 0)
            {
                slotBy (m_endSlot, drag.slotDX);
                add (m_endVOffset, drag.dy);
            }
            else
            {
                slotBy (m_slot, drag.slotDX);
                add (m_startVOffset, drag.dy);
            }
            return;
        case 1:
            // Pulling an outer edge away from the centre enlarges the glyph: the bottom third
            // downwards, the top third upwards.
            if (hit == 2)
                m_amount = (int8_t) std::clamp (m_amount + step, (int) kMinSize - 1, (int) kMaxSize + 1);
            else if (hit == 1)
                m_amount = (int8_t) std::clamp (m_amount - step, (int) kMinSize - 1, (int) kMaxSize + 1);
            else
            {
                slotBy (m_slot, drag.slotDX);
                add (m_startVOffset, drag.dy);
            }
            break;
        default:
            if (hit >= 3)
                add (m_endHOffset, drag.dx);
            else
                add (m_startHOffset, drag.dx);
            // The middle third of either parenthesis moves both vertically, and the end copies the
            // start's offset to keep them level.
            if (hit == 0 || hit == 3)
            {
                add (m_startVOffset, drag.dy);
                m_endVOffset = m_startVOffset;
            }
            else if (hit == 1 || hit == 4)
                m_amount = (int8_t) std::clamp (m_amount - step, (int) kMinSize - 1, (int) kMaxSize + 1);
            else
                m_amount = (int8_t) std::clamp (m_amount + step, (int) kMinSize - 1, (int) kMaxSize + 1);
            break;
    }
    // Reached by parentheses and braces; brackets have returned. The steps above may overshoot by
    // one, so 99 can become 100 and is brought back to 99 here.
    m_amount = (int8_t) std::clamp ((int) m_amount, (int) kMinSize, (int) kMaxSize);
}

void CGroup::EndDrag (TDragInfo& drag)
{
    TPoint start, end;
    // Taken before the base class ends the drag, so the points are those the user saw at the drop.
    GetEndPoints (drag.place, start, end);
    CTieType::EndDrag (drag);
    // on the staff of the place the drop left
    CStaff* staff = drag.place.staff;
    if (m_type != 2 || staff == nullptr)
        return;
    int16_t offset = 0;
    const CPage* page = drag.place.page;
    m_startSPos = (int16_t) staff->YToSPosOffset (page, start.y, GetStartStaff(), &offset);
    m_startVOffset = offset;
    // The start keeps its staff, but the end takes the one nearest to it, so a bracket can span
    // two staves of one part. SetEndStaff and the position below must use the same index.
    const int endStaff = NearestSubStaff (page, *staff, end.y);
    SetEndStaff (endStaff);
    m_endSPos = (int16_t) staff->YToSPosOffset (page, end.y, endStaff, &offset);
    m_endVOffset = offset;
    AddUpdateRect (drag.place);
}

void CGroup::Flip (CTrkBar* own, int mode)
{
    if (mode != 1)
        SetAbove (! IsAbove());
    if (m_type != kHorizontalBracketKind || own == nullptr)
        return;
    // The side is already changed here, because the attach positions below depend on IsAbove.
    CBarItem* a = own->FindStartNote (this);
    CTrkBar* endBar = nullptr;
    CBarItem* b = own->FindEndNote (this, &endBar);
    // The casts below need real notes. Otherwise just the side has changed.
    if (a == nullptr || b == nullptr || a->GetStatus() != NOTE_OBJ || b->GetStatus() != NOTE_OBJ)
        return;
    const TRecordChain chain = ChainOf (*own);
    const int type = TrackTypeOf (chain);
    m_startSPos = (int16_t) static_cast<CNote*> (a)->GetAttachSPos (chain.staff, type, IsAbove(), false, own);
    // The end note may lie in another bar, whose own track bar is then passed.
    m_endSPos = (int16_t) static_cast<CNote*> (b)->GetAttachSPos (chain.staff, type, IsAbove(), false, endBar != nullptr ? endBar : own);
    if (mode != 1)
    {
        // Offsets are mirrored with the side, so 12 becomes -12. Mode 1 keeps the side and
        // therefore the offsets.
        m_startVOffset = (int16_t) -m_startVOffset;
        m_endVOffset = (int16_t) -m_endVOffset;
    }
}
