/*
 * Shared behaviour of the items that span from one note to another, such as ties, slurs, tuplets
 * and glissandos. The start is anchored to a slot in the item's own bar, the end to a slot
 * m_endBar bars further on, each with offsets. Drawing, bounds and hit tests all start from
 * CalcShape, so a subclass that overrides it changes them together. Delete and EndDrag also keep
 * the flags of the notes at both ends in step with the item. Records are loaded from XML or from
 * old files, whose fields ConvertOld brings into the machine's byte order.
 */
#include "items/CTieType.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "score/CExtractor.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "drawing/CArtist.h"
#include "formats/CChunkFile.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

// The last test is a range, so it depends on the numeric order of the status constants: a status
// placed between BEND_OBJ and GROUP_OBJ counts as a tie type.
bool CTieType::IsTieTypeStatus (int st)
{
    return st == TIE_OBJ || st == SLUR_OBJ || st == TUPLET_OBJ || st == GLISSANDO_OBJ || (st >= BEND_OBJ && st <= GROUP_OBJ);
}

// The checked way to cast. A record shorter than kBlockEnd is refused, because the shared fields
// would reach past its end.
CTieType* CTieType::From (CScoreItem* item)
{
    if (item == nullptr || ! IsTieTypeStatus (item->GetStatus()) || item->GetLength() < kBlockEnd)
        return nullptr;
    return static_cast<CTieType*> (item);
}

// False while the extractor builds the linked parts, so during that time items are handled by
// their main values, without the part's offsets.
bool CTieType::InLinkedPart (CScore* score)
{
    return score != nullptr && score->GetMainScore() != nullptr && ! gExtractor.m_bBuildingLinked;
}

// Scales with the zoom but stays within 1 to 6 pixels: 3 gives 1 at 50 %, 3 at 100 % and 6 instead
// of 12 at 400 %. Without a score 100 % is assumed.
int CTieType::Tolerance (const TItemPlace& at, int px)
{
    const CScore* score = at.bar != nullptr ? at.bar->m_pScore : nullptr;
    const int zoom = score != nullptr ? score->GetZoom() : 100;
    return std::clamp (px * zoom / 100, 1, 6);
}

// Resets the start staff as well, so a differing start staff has to be set after this call, as
// CTie::FillIn does. The end staff is left alone.
void CTieType::SetStaff (int s)
{
    CBarItem::SetStaff (s);
    SetStartStaff (s);
}

void CTieType::MoveBy (int dx, int dy)
{
    m_startHOffset = (int16_t) (m_startHOffset + dx);
    m_startVOffset = (int16_t) (m_startVOffset + dy);
    m_endVOffset = (int16_t) (m_endVOffset + dy);
}

// ---- XML
void CTieType::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("pitch", GetPitch());
    e.setAttribute ("startSPos", m_startSPos);
    e.setAttribute ("endSPos", m_endSPos);
    e.setAttribute ("endSlot", m_endSlot);
    // Asks the virtual IsAbove, so a tie writes the side given by the sign of its height.
    if (IsAbove())
        e.setAttribute ("above", 1);
    if (IsRhythmic())
        e.setAttribute ("isRhythmic", 1);
    if (m_style == 2)
        e.setAttribute ("dashed", 1);
    if (m_style != 0)
        e.setAttribute ("style", m_style);
    if (m_penWidth != 0)
        e.setAttribute ("penWidth", m_penWidth);
    if (GetStartStaff() != 0)
        e.setAttribute ("startStaff", GetStartStaff());
    if (GetEndStaff() != 0)
        e.setAttribute ("endStaff", GetEndStaff());
    // Zeros are left out, since ReadXML takes 0 for a missing attribute.
    auto nonZero = [&e] (const char* name, int v) {
        if (v != 0)
            e.setAttribute (name, v);
    };
    nonZero ("endBar", m_endBar);
    nonZero ("startHOffset", m_startHOffset);
    nonZero ("startVOffset", m_startVOffset);
    nonZero ("endHOffset", m_endHOffset);
    nonZero ("endVOffset", m_endVOffset);
}

void CTieType::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    const int pitch = e.getIntAttribute ("pitch", 0);
    // Refused before the pitch is stored; only 0 to 127 is accepted.
    if (pitch < 0 || pitch > 127)
        ThrowOnError (kErrCorrupted);
    // Cleared before the setters that follow, so that nothing of the record's earlier flags is
    // left and what they store stays.
    m_tieFlags = 0;
    SetPitch (pitch);
    m_startSPos = (int16_t) e.getIntAttribute ("startSPos", 0);
    m_endSPos = (int16_t) e.getIntAttribute ("endSPos", 0);
    m_endSlot = (int16_t) e.getIntAttribute ("endSlot", 0);
    SetAbove (e.getBoolAttribute ("above", false));
    // The dashed attribute wins over style: dashed 1 with style 3 gives 2.
    m_style = (uint8_t) (e.getBoolAttribute ("dashed", false) ? 2 : e.getIntAttribute ("style", 0));
    m_penWidth = (uint8_t) e.getIntAttribute ("penWidth", 0);
    SetIsRhythmic (e.getBoolAttribute ("isRhythmic", false));
    // Keeps the staff number within 0 to 7; a 9 in the file becomes 1.
    SetStartStaff (e.getIntAttribute ("startStaff", 0) & 7);
    SetEndStaff (e.getIntAttribute ("endStaff", 0) & 7);
    m_endBar = (int16_t) e.getIntAttribute ("endBar", 0);
    m_startHOffset = (int16_t) e.getIntAttribute ("startHOffset", 0);
    m_startVOffset = (int16_t) e.getIntAttribute ("startVOffset", 0);
    m_endHOffset = (int16_t) e.getIntAttribute ("endHOffset", 0);
    m_endVOffset = (int16_t) e.getIntAttribute ("endVOffset", 0);
}

void CTieType::ReadOldBody (CChunkFile& file)
{
    // Reads the rest of the record straight into the object behind the item header, still in the
    // file's byte order until ConvertOld runs. A record with nothing but a header reads nothing
    // and then fails the length check there.
    if (GetLength() - kBarItemHeaderSize > 0)
        file.ReadBytes (Bytes() + kBarItemHeaderSize, GetLength() - kBarItemHeaderSize);
    // The base version is named on purpose: CTieType::SetStaff would also write the start staff
    // into the flags just read, before they are swapped.
    CBarItem::SetStaff (0);
    ConvertOld();
}

void CTieType::ConvertOld()
{
    CBarItem::ConvertOld();
    // Checked before the first swap below, since a shorter record does not hold all the fields.
    if (GetLength() < kBlockEnd)
        ThrowOnError (kErrCorrupted);
    // The flags are unsigned, so they are swapped through a signed copy and stored back.
    int16_t flags = (int16_t) m_tieFlags;
    Swap16 (flags);
    m_tieFlags = (uint16_t) flags;
    Swap16 (m_startSPos);
    Swap16 (m_endSPos);
    Swap16 (m_endBar);
    Swap16 (m_endSlot);
    Swap16Units (m_startHOffset);
    Swap16Units (m_startVOffset);
    Swap16Units (m_endHOffset);
    Swap16Units (m_endVOffset);
}

// SetNoteEnd goes to the start note and SetNoteStart to the end note, as each clears the flag for
// the side where the item touches that note. Without a track bar only the record is marked. The
// mark alone does not remove it, and EndDrag takes it back.
void CTieType::Delete (CTrkBar* trkBar)
{
    if (trkBar != nullptr)
    {
        if (auto* n = static_cast<CRawHead*> (trkBar->FindStartNote (this)); n != nullptr && n->IsNoteOrRest())
            SetNoteEnd (n, false, 0);
        if (auto* n = static_cast<CRawHead*> (trkBar->FindEndNote (this)); n != nullptr && n->IsNoteOrRest())
            SetNoteStart (n, false, 0);
    }
    m_flags |= kDeleted;
}

// ---- geometry
int CTieType::GetScalePos (const TItemPlace& at, bool bEnd) const
{
    // Ordinary items and all glissandos use their stored positions; the rest of the method is for
    // rhythmic items, which follow the staff's slash position.
    if (! IsRhythmic() || IsGlissando())
        return bEnd ? m_endSPos : m_startSPos;
    const int slash = at.staff != nullptr ? at.staff->m_slashSPos : 0;
    if (! IsTuplet())
        return slash;
    const bool above = IsAbove();
    // A rhythmic tuplet takes its height from the first note found between its two slots, one step
    // outside that note's attach position. Rests are passed over.
    if (at.trkBar != nullptr)
        for (CScoreItem* it = nullptr; at.trkBar->GetNextNote (it, GetItemSV());)
        {
            auto* n = static_cast<CBarItem*> (it);
            if (n->m_slot < m_slot || n->m_slot > m_endSlot || n->GetStatus() != NOTE_OBJ)
                continue;
            auto* note = static_cast<CNote*> (n);
            const int type = TrackTypeOf (at);
            return above ? note->GetAttachSPos (at.staff, type, true, false, at.trkBar) + 1 : note->GetAttachSPos (at.staff, type, false, false, at.trkBar) - 1;
        }
    // With no such note the bracket keeps a fixed distance: for a slash position of 0 it stands at
    // 3 above or -6 below.
    return above ? slash + 3 : slash - 6;
}

// Gives the stored offsets whatever the score; a tie adds its part offsets in its own
// GetEndPoints.
void CTieType::GetOffsets (CScore*, int* startH, int* startV, int* endH, int* endV) const
{
    *startH = m_startHOffset;
    *startV = m_startVOffset;
    *endH = m_endHOffset;
    *endV = m_endVOffset;
}

void CTieType::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    // Stays at {0, 0} when the bar, its line or the staff is missing.
    start = end = TPoint { 0, 0 };
    CBar* const bar = at.bar;
    if (bar == nullptr || bar->GetLine() == nullptr)
        return;
    CStaff* staff = at.staff;
    if (staff == nullptr)
        return;
    const CScore* score = bar->m_pScore;
    int endBar = m_endBar, endSlot = m_endSlot;
    // An end past the last bar is drawn in the item's own bar at slot 1023, so GetSpanX is not
    // asked for a bar the score does not have.
    if (endBar != 0 && score != nullptr && bar->m_number + endBar >= score->GetNumBars())
    {
        endBar = 0;
        endSlot = 1023;
    }
    int h0, v0, h1, v1;
    GetOffsets (at.score, &h0, &v0, &h1, &v1);
    start.x = bar->SlotToXOffset (staff, m_slot, h0);
    start.y = staff->SPosToY (at.page, GetScalePos (at, false), GetStartStaff(), v0);
    end.x = bar->GetSpanX (staff, endBar, endSlot, h1, true);
    // The end has its own position, staff and vertical offset, so the item may slope, where a tie
    // stays level.
    end.y = staff->SPosToY (at.page, GetScalePos (at, true), GetEndStaff(), v1);
}

// Returns the number of points written to pts, which the callers here size at kMaxShapePoints. An
// override may return 0, and DrawItem then draws nothing.
int CTieType::CalcShape (const TItemPlace& at, TPoint* pts)
{
    GetEndPoints (at, pts[0], pts[1]);
    return 2;
}

void CTieType::Draw (const TDrawContext& dc)
{
    DrawItem (dc, dc.span > 0);
}

void CTieType::DrawItem (const TDrawContext& dc, bool)
{
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr)
        return;
    TPoint pts[kMaxShapePoints];
    const int n = CalcShape (PlaceOf (dc), pts);
    if (n <= 0)
        return;
    // Crossed ends are put in order from left to right. Swapping x alone is enough because both
    // ends of a tie have the same height.
    if (IsTie() && n >= 3 && pts[0].x > pts[2].x)
        std::swap (pts[0].x, pts[2].x);
    const bool printing = dc.IsPrinting();
    const bool selected = IsSelected() && ! printing;
    SetDrawColor (dc, selected, -1);
    DrawShape (dc, pts, n);
    // Handles are for editing only: none in print, during playback, in a page image or on an item
    // whose m_endBar is -1.
    if (selected && m_endBar != -1 && ! dc.playing && dc.mode != TDrawMode::kPageImage)
    {
        const int s = std::max (1, (int) PageToPixels (dc.score, 3.0f));
        // Done after DrawShape, so only the end handles of an upper slur rise and the curve itself
        // stays put.
        if (IsSlur() && IsAbove() && n >= 4)
        {
            pts[0].y -= s;
            pts[3].y -= s;
        }
        for (int i = 0; i < n; ++i)
            dc.artist->DrawHandle (pts[i].x, pts[i].y, s, true, dc.dragging);
    }
    ResetDrawColor (dc);
}

TRect CTieType::GetRect (const TItemPlace& at)
{
    TPoint pts[kMaxShapePoints];
    const int n = CalcShape (at, pts);
    if (n < 2)
        return TRect { 0, 0, 0, 0 };
    // Sorts the corners, since a later point may lie to the left of or above the one before it.
    auto span = [] (TPoint a, TPoint b) {
        return TRect { std::min (a.x, b.x), std::min (a.y, b.y), std::abs (b.x - a.x), std::abs (b.y - a.y) };
    };
    // The first segment's box grows by a pixel on each side, so a level line still has an area:
    // (10, 20) to (50, 20) gives x 9, y 19, width 42, height 2.
    TRect r = span (pts[0], pts[1]);
    r.x -= 1;
    r.y -= 1;
    r.w = std::max (0, r.w + 2);
    r.h = std::max (0, r.h + 2);
    for (int i = 2; i < n; ++i)
    {
        const TRect s = span (pts[i - 1], pts[i]);
        if (s.w < 1 || s.h < 1)
            continue;
        const int left = std::min (r.x, s.x), top = std::min (r.y, s.y);
        const int right = std::max (r.x + r.w, s.x + s.w), bottom = std::max (r.y + r.h, s.y + s.h);
        r = TRect { left, top, right - left, bottom - top };
    }
    return r;
}

// Tests the shape's points, not the lines between them; the right and bottom edges of r do not
// count as inside.
bool CTieType::IntersectsRect (const TItemPlace& at, const TRect& r)
{
    TPoint pts[kMaxShapePoints];
    const int n = CalcShape (at, pts);
    for (int i = 0; i < n; ++i)
        if (pts[i].x >= r.x && pts[i].y >= r.y && pts[i].x < r.x + r.w && pts[i].y < r.y + r.h)
            return true;
    return false;
}

bool CTieType::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    TPoint pts[kMaxShapePoints];
    const int n = std::min (CalcShape (at, pts), 8);
    // Moves the middle of a tie at least one pixel back towards the heads, so the spot to grab
    // lies a little inside the arc's middle point.
    if (IsTie() && n >= 2)
        pts[1].y += (IsAbove() ? 1 : -1) * std::max (1, (int) PageToPixels (at.score, 2.0f));
    const int tol = Tolerance (at, 3);
    for (int i = 0; i < n; ++i)
        if (PointsNear (pt, pts[i], tol))
        {
            // The index of the point becomes the hit kind, which CTie::DragBy reads as start,
            // middle or end. Where points lie close together, the lower index wins.
            hit.kind = i;
            hit.part = i;
            return true;
        }
    return false;
}

// Returns true when no note or rest of the item's stream lies between its slots, even if bDelete
// is false and nothing is removed. Deleting goes through Delete, so the notes' flags are cleared
// as well.
bool CTieType::RemoveIfNoNote (CTrkBar& trkBar, bool bDelete)
{
    for (CScoreItem* it = nullptr; trkBar.GetNextNote (it, GetItemSV());)
    {
        const int slot = static_cast<CBarItem*> (it)->m_slot;
        if (slot >= m_slot && slot <= GetEndSlot())
            return false;
    }
    if (bDelete)
        Delete (&trkBar);
    return true;
}

void CTieType::NudgeBy (const TItemPlace& at, int dx, int dy)
{
    if (at.trkBar != nullptr)
    {
        int part = 0;
        // While a head at either end is selected, the item's own offsets are left alone.
        if (CRawNote* n = at.trkBar->FindTieNote (this, &part, true); n != nullptr && n->IsPartSelected (part))
            return;
        if (CRawNote* n = at.trkBar->FindTieNote (this, &part, false); n != nullptr && n->IsPartSelected (part))
            return;
    }
    if (at.staff == nullptr)
        return;
    CStaff& staff = *at.staff;
    m_startHOffset = (int16_t) staff.StepOffset (at.page, m_startHOffset, dx);
    m_endHOffset = (int16_t) staff.StepOffset (at.page, m_endHOffset, dx);
    // Vertical offsets count against dy, hence the sign.
    m_startVOffset = (int16_t) staff.StepOffset (at.page, m_startVOffset, -dy);
    m_endVOffset = (int16_t) staff.StepOffset (at.page, m_endVOffset, -dy);
}

void CTieType::EndDrag (TDragInfo& drag)
{
    // Lifts the deleted mark first, so the item is live again on every way out, even when nothing
    // was moved.
    m_flags &= (uint8_t) ~kDeleted;
    CScore* score = drag.score;
    if (! drag.moved || score == nullptr || score->IsEmpty())
        return;
    // In a linked part the drag ends with updating the linked item; the notes and anchors stay as
    // they are.
    if (score->GetMainScore() != nullptr)
    {
        UpdateLinkedItem (drag.place);
        return;
    }
    // Ties stop here, as CTie::CanMove is false: their drag changes offsets but never the notes
    // they belong to.
    if (! CanMove())
        return;
    const bool option = drag.option;
    const int kind = drag.hit.kind;
    if (! option && kind != 0 && kind != 100 && kind != -32767)
        return;
    if (drag.place.trkBar == nullptr || drag.place.bar == nullptr)
        return;
    TPoint start {}, end {};
    // Taken before the drop, while the old anchors still hold. XToHOffset later turns these x
    // positions into offsets from the new notes, so the item stays where it was let go.
    GetEndPoints (drag.place, start, end);
    const TScoreCursor saved = *score->ValidateCurrent();
    if (! option)
    {
        // The notes the item leaves lose their flags.
        CTrkBar* from = drag.place.trkBar;
        // Has to happen before CBarItem::EndDrag, while the item can still be looked up in the
        // track bar it leaves. With option held, the old notes keep their flags.
        if (auto* note = dynamic_cast<CRawHead*> (from->FindStartNote (this)))
            SetNoteEnd (note, false, 0);
        if (auto* note = dynamic_cast<CRawHead*> (from->FindEndNote (this)))
            SetNoteStart (note, false, 0);
    }
    // Reset so that a drop which yields no item is seen as null below.
    drag.dropped = nullptr;
    CBarItem::EndDrag (drag);
    score->SetCursor (saved);
    auto* moved = static_cast<CTieType*> (drag.dropped);
    // the drop moved the place to the records the item landed in
    CTrkBar* const tb = drag.place.trkBar;
    CBar* const bar = drag.place.bar;
    if (moved == nullptr || tb == nullptr || bar == nullptr)
        return;

    // Re-anchored to the notes nearest the dropped ends.
    CBarItem* first = tb->FindNearestNoteRest (moved->GetItemSV(), moved->m_slot, true, false);
    if (auto* note = dynamic_cast<CRawHead*> (first))
    {
        // The start takes over clock, slot and staff of the nearest note or rest, and only the
        // horizontal offset is worked out from the dropped position.
        moved->SetClock (note->GetClock(), false);
        moved->SetNoteEnd (note, true, 0);
        moved->SetSlot (note->m_slot);
        moved->SetStartStaff (note->GetStaff());
        moved->m_startHOffset = (int16_t) bar->XToHOffset (start.x, note->m_slot, nullptr, drag.place.staff);
        note->SetEndSlur (true);
    }
    // m_endBar counts from the bar the item landed in. If that leads outside the score, only the
    // start is anchored anew.
    CTrkBar* endTrkBar = score->GetTrkBar (tb->m_track, tb->m_number + moved->m_endBar);
    CBar* endBar = score->GetBar (tb->m_number + moved->m_endBar);
    if (endTrkBar == nullptr || endBar == nullptr)
        return;
    CBarItem* last = endTrkBar->FindNearestNoteRest (moved->GetItemSV(), moved->m_endSlot, false, false);
    // The end is not tied to the note the start just took, which would leave an item from a note
    // to itself.
    if (auto* note = dynamic_cast<CRawHead*> (last); note != nullptr && last != first && moved->CanMoveEnd())
    {
        moved->SetNoteStart (note, true, 0);
        moved->m_endSlot = note->m_slot;
        moved->SetEndStaff (note->GetStaff());
        moved->m_endHOffset = (int16_t) endBar->XToHOffset (end.x, note->m_slot, nullptr, endBar->GetStaff (tb->m_track));
        note->SetStartSlur (true);
    }
}
