/*
 * Shapes a slur as a cubic Bezier curve between two notes, bends it away from the notes it spans,
 * and handles its editing, storage and playback. CalcShape is the centre: drawing, hit testing,
 * the bounding box and collision tests all work on the four points it yields. FitToNotes chooses
 * end positions and bow height, then AvoidNotes nudges the offsets and asks CalcShape again until
 * the curve is clear or its tries run out. Control x values are 1/1024 parts of the slur's width,
 * and both control heights are measured from the start point. In a linked part, m_childOffsets is
 * added to the score's own values, so the part can differ without changing them.
 */
#include "items/CSlur.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "app/XmlHelpers.h"
#include "drawing/CArtist.h"
#include "formats/CChunkFile.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

namespace
{
// AvoidNotes sorts collisions by segment number from 0 to 19, so its limits must be changed along
// with this count.
constexpr int kSegments = 20;

// Gives null for a missing item and for anything but a note, such as a rest, so callers have a
// single test before using note methods.
CNote* AsNote (CBarItem* item) { return item != nullptr && item->GetStatus() == NOTE_OBJ ? static_cast<CNote*> (item) : nullptr; }

bool Stemless (CNote* n)
{
    return n->GetNoteIndex() <= 1 || (n->IsTablature() && (n->m_shapeByte & CRawNote::kHideStem) != 0);
}

bool OddStem (const TItemPlace& at, CNote* n) { return (n->GetStemHeight (at.staff, TrackTypeOf (at), false) & 1) != 0; }

// Taking the field by reference lets DragBy choose between a part's offset and the score's in the
// argument itself.
void Add (int16_t& field, int d) { field = (int16_t) (field + d); }

} // namespace

CSlur::CSlur() : CTieType (kNoInit)
{
    // The fill starts at byte 8 and leaves the bytes before it alone; length and status are
    // written afterwards so that it can't wipe them.
    std::memset (Bytes() + 8, 0, kLength - 8);
    m_length = kLength;
    m_status = SLUR_OBJ;
}

// ---- shape
int CSlur::CalcShape (const TItemPlace& at, TPoint* pts)
{
    // Returns 0 without touching pts when the place lacks a staff, bar or engraver settings, and 4
    // otherwise. Callers treat anything below 4 as no shape.
    if (at.staff == nullptr || at.bar == nullptr || at.engraver == nullptr)
        return 0;
    // page units of the place measured in
    auto H = [&at] (int units) { return PageToPixels16 (at.score, units); };
    auto V = [&at] (int units) { return at.staff->UnitsToScreen (at.score, units, 0); };
    TPoint p0, p3;
    CTieType::GetEndPoints (at, p0, p3);
    const bool linked = InLinkedPart (at.score);
    // Entries 0 to 3 of the part's offsets shift the start x and y, then the end x and y. Entries
    // 4 and 5 belong to the control x values, 6 and 7 to the control heights, and 8 marks a
    // flipped direction.
    if (linked)
    {
        p0.x += H (m_childOffsets[0]);
        p0.y += V (m_childOffsets[1]);
        p3.x += H (m_childOffsets[2]);
        p3.y += V (m_childOffsets[3]);
    }
    CTrkBar* const tb = at.trkBar;
    CNote* S = tb != nullptr ? AsNote (tb->FindStartNote (this)) : nullptr;
    CNote* E = tb != nullptr ? AsNote (tb->FindEndNote (this)) : nullptr;
    const bool above = IsAbove();
    // Taken from the start note alone, but the end note's branches below read it too.
    const bool G = S != nullptr && S->IsGrace();
    const TEngraverSettings& eng = *at.engraver;
    const int sx = eng.slurXOffset, sy = eng.slurYOffset;
    const int ssx = eng.slurStemXOffset, ssy = eng.slurStemYOffset;
    // The side decides the anchor. On the stem side (stem up with the slur above, or down with it
    // below) the stem offsets apply, with a beam using the plain vertical offset instead. On the
    // head side the plain offsets apply. Screen y grows downward, so a slur above subtracts.
    // FixEndOffsets mirrors these amounts and must follow any change here.
    if (S != nullptr)
    {
        const bool up = S->StemIsUp();
        if (Stemless (S))
        {
            p0.y += above ? -V (sy) : V (sy);
            p0.x += H (sx + 75);
        }
        else if (up && above)
        {
            if (G)
                p0.x += H (ssx + 50);
            else
            {
                // An odd stem ends a quarter space short; the same 25 units FixEndOffsets removes.
                if (! S->HasBeam() && OddStem (at, S))
                    p0.y += V (25);
                p0.x += H (ssx + 100);
                p0.y -= V (S->HasBeam() ? sy : ssy);
            }
        }
        else if (up)
        {
            if (G)
                p0.x += H (sx + 25);
            else
            {
                p0.y += V (sy);
                p0.x += H (sx + 50);
            }
        }
        else if (above)
        {
            p0.x += H (sx + 50);
            if (! G)
                p0.y -= V (sy);
        }
        else
        {
            if (! G)
            {
                if (OddStem (at, S))
                    p0.y -= V (25);
                p0.y += V (S->HasBeam() ? sy : ssy);
            }
            p0.x += H (ssx + (S->GetNoteIndex() <= 1 ? 50 : 0));
        }
    }
    // Same cases as for the start note, but on the stem side the horizontal stem offset is
    // subtracted, which pulls the end back toward the start.
    if (E != nullptr)
    {
        const bool up = E->StemIsUp();
        if (Stemless (E))
        {
            p3.y += above ? -V (sy) : V (sy);
            p3.x += H (sx + 75);
        }
        else if (up && above)
        {
            if (! G)
            {
                if (! E->HasBeam() && OddStem (at, E))
                    p3.y += V (25);
                p3.y -= V (E->HasBeam() ? sy : ssy);
            }
            p3.x -= H (ssx - 100);
        }
        else if (up)
        {
            if (G)
                p3.x += H (sx + 25);
            else
            {
                p3.y += V (sy);
                p3.x += H (sx + 50);
            }
        }
        else if (above)
        {
            p3.x -= H (sx - 50);
            if (! G)
                p3.y -= V (sy);
        }
        else
        {
            if (! G && OddStem (at, E))
                p3.y -= V (25);
            p3.x -= H (ssx) - (E->GetNoteIndex() <= 1 ? H (25) : 0);
            if (! G)
                p3.y += V (E->HasBeam() ? sy : ssy);
        }
    }
    // With a width of 512 pixels, a control x of 60 lies 30 pixels from the start and 964 lies 482
    // from it.
    const int span = p3.x - p0.x;
    int c0x = m_ctrlX0, c0y = m_ctrlY0, c1x = m_ctrlX1, c1y = m_ctrlY1;
    if (linked)
    {
        c0x += m_childOffsets[4];
        c1x += m_childOffsets[5];
        c0y += m_childOffsets[6];
        c1y += m_childOffsets[7];
    }
    const int staff = GetStaff();
    pts[0] = p0;
    pts[1] = TPoint { p0.x + MulDiv (span, c0x, 1024), p0.y + at.staff->UnitsToScreen (at.score, c0y, staff) + V (m_repelVOffsets[0]) };
    // The second control height is also counted from p0, not from p3, so raising the end point
    // alone leaves both control points at their height.
    pts[2] = TPoint { p0.x + MulDiv (span, c1x, 1024), p0.y + at.staff->UnitsToScreen (at.score, c1y, staff) + V (m_repelVOffsets[1]) };
    pts[3] = p3;
    return 4;
}

void CSlur::DrawShape (const TDrawContext& dc, TPoint* p, int n)
{
    if (n < 4 || dc.artist == nullptr || dc.staff == nullptr)
        return;
    const bool tinted = InLinkedPart (dc.score) && ! dc.IsPrinting()
                        && std::any_of (m_childOffsets, m_childOffsets + 5, [] (int16_t v) { return v != 0; });
    // Shown on screen only. The save and the restore depend on the same flag, so the colour can't
    // carry over to items drawn later.
    if (tinted)
    {
        dc.artist->SaveState();
        dc.artist->SetColour (juce::Colours::steelblue);
    }
    int curve[8] = { p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y };
    dc.artist->DrawCurve (curve, m_style, dc.staff->PageToPixelsF (dc.score, dc.engraver->slurThickness, GetStaff()),
                          dc.staff->GetSpaceSize (dc.score, GetStaff()));
    if (tinted)
        dc.artist->RestoreState();
}

// Flattens the curve and reports the first segment, counted from the start, that touches the
// rectangle. pSegment is written only on a hit.
bool CSlur::MeetsRect (const TItemPlace& at, const TRect& r, int* pSegment)
{
    TPoint p[8];
    if (CalcShape (at, p) < 4)
        return false;
    TPoint flat[kSegments + 1];
    const int n = BezierToPoints (p, flat, kSegments);
    for (int i = 1; i < n; ++i)
        if (SegmentMeetsRect ((float) r.x, (float) r.y, (float) r.w, (float) r.h, (float) flat[i - 1].x, (float) flat[i - 1].y,
                              (float) flat[i].x, (float) flat[i].y))
        {
            if (pSegment != nullptr)
                *pSegment = i - 1;
            return true;
        }
    return false;
}

bool CSlur::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    TPoint p[8];
    if (CalcShape (at, p) < 4)
        return false;
    const int tol = Tolerance (at, 3);
    // The end handles of a slur above are lifted by the tolerance; since p itself changes, the
    // flattened curve tested further down moves with them.
    if (IsAbove())
    {
        p[0].y -= tol;
        p[3].y -= tol;
    }
    // Both ends come before the control points, so an end wins where handles overlap. The kinds
    // are the ones DragBy switches on: 0 start, 100 end, 1 and 2 control points.
    const struct
    {
        int index, kind;
    } order[] = { { 0, 0 }, { 3, 100 }, { 1, 1 }, { 2, 2 } };
    for (const auto& o : order)
        if (PointsNear (pt, p[o.index], tol))
        {
            hit.kind = hit.part = o.kind;
            return true;
        }
    TPoint flat[11];
    const int n = BezierToPoints (p, flat, 10);
    // The body is tried last, as kind 4: the point must lie within two pixels vertically of a
    // segment, with one extra pixel allowed at its left edge.
    for (int i = 1; i < n; ++i)
        if (pt.x >= flat[i - 1].x - 1 && pt.x <= flat[i].x && std::abs (YOnLinePts (flat[i - 1], flat[i], pt.x) - pt.y) <= 2)
        {
            hit.kind = hit.part = 4;
            return true;
        }
    return false;
}

TRect CSlur::GetRect (const TItemPlace& at)
{
    TPoint p[8];
    if (CalcShape (at, p) < 4)
        return TRect { 0, 0, 0, 0 };
    TPoint flat[kSegments + 1];
    const int n = BezierToPoints (p, flat, kSegments);
    int top = std::min (p[0].y, p[3].y), bottom = std::max (p[0].y, p[3].y);
    // Height comes from points on the curve, since the control points lie beyond it: with both
    // ends at y 100 and both controls at 60, the curve peaks at 70.
    for (int i = 0; i < n; ++i)
    {
        top = std::min (top, flat[i].y);
        bottom = std::max (bottom, flat[i].y);
    }
    const int left = std::min (p[0].x, p[3].x), right = std::max (p[0].x, p[3].x);
    return TRect { left, top, right - left, bottom - top };
}

// ---- placement
void CSlur::FitToNotes (const TItemPlace& at, bool bForce, bool bAvoid)
{
    // Does nothing unless both ends are notes in reach of this bar. An unforced call first tries
    // the present shape: a collision turns it into a full refit, otherwise the end positions and
    // bow stay as they are.
    CTrkBar* const tb = at.trkBar;
    if (tb == nullptr)
        return;
    CNote* S = AsNote (tb->FindStartNote (this));
    CTrkBar* endBar = tb;
    CNote* E = AsNote (tb->FindEndNote (this, &endBar));
    if (S == nullptr || E == nullptr)
        return;
    if (! bForce && AvoidNotes (at, false, S, E))
        bForce = true;

    bool otherAboveStart = false, otherBelowStart = false, otherAboveEnd = false, otherBelowEnd = false;
    // Marked as deleted during the two lookups so that they find another slur at the end notes
    // instead of this one. The mark has to be gone before the early return below.
    m_flags |= kDeleted;
    if (S->HasEndSlur())
        if (auto* o = CTieType::From (tb->FindSpannerStartingAt (S, SLUR_OBJ)))
        {
            otherAboveStart = o->IsAbove();
            otherBelowStart = ! o->IsAbove();
        }
    if (E->HasStartSlur())
        if (auto* o = CTieType::From (endBar->FindSpannerEndingAt (E, SLUR_OBJ, false)))
        {
            otherAboveEnd = o->IsAbove();
            otherBelowEnd = ! o->IsAbove();
        }
    m_flags &= (uint8_t) ~kDeleted;
    if (! bForce)
    {
        if (bAvoid)
            AvoidNotes (at, true, S, E);
        return;
    }

    // End positions are in half spaces. Another slur on the same side pushes an end further out,
    // by 3 at the start of a slur above and by 2 in the other cases.
    const bool above = IsAbove();
    int s = S->GetMarkAttachSPos (PlaceOf (ChainOf (*tb), at), above, S->IsGrace());
    int e = E->GetMarkAttachSPos (PlaceOf (ChainOf (*endBar), at), above, E->IsGrace());
    if (above)
    {
        s += otherAboveStart ? 3 : 0;
        e += otherAboveEnd ? 2 : 0;
    }
    else
    {
        s -= otherBelowStart ? 2 : 0;
        e -= otherBelowEnd ? 2 : 0;
    }
    m_startSPos = (int16_t) s;
    m_endSPos = (int16_t) e;

    // Restates the end position in terms of the start staff so the two can be compared. If the end
    // staff lies 60 pixels lower and a half space is 4 pixels, position 2 becomes -13.
    int e2 = e;
    const TRecordChain own = ChainOf (*tb);
    if (const CStaff* staff = own.staff)
    {
        const float halfSpace = staff->GetSpaceSize (own.score, GetStartStaff()) / 2.0f;
        if (halfSpace > 0.0f)
            e2 = (int) ((float) e
                        + (float) (staff->GetStaffY (own.page, GetStartStaff()) - staff->GetStaffY (own.page, GetEndStaff())) / halfSpace);
    }
    const int d = std::abs (e2 - s);
    // Distance in slots at 1024 to a bar: from slot 768 to slot 256 of the next bar it is 512.
    const int span = m_endBar * 1024 + m_endSlot - m_slot;
    int M;
    // M is the bow in half spaces. Heights count from the start, so when the end lies further out
    // than the start the bow must reach past it and has only a lower limit: above, from 4 to 6
    // gives 5. When the end falls back, the bow is capped by length: from 6 to 4 over 512 slots
    // gives 4.
    if (above)
    {
        if (e2 < s)
            M = span >= 1536 ? std::min (d + 2, 5) : span >= 256 ? std::min (d + 2, 4) : 3;
        else
            M = std::max (d + 2, 5);
    }
    else
    {
        const int k = d > 1 ? d + 1 : 3;
        if (e2 > s)
            M = span >= 1536 ? std::min (k, 4) : span >= 256 ? 3 : 2;
        else
            M = std::max (k, 4);
    }
    // Beyond one and a half bars the control points move close to the ends, so the curve leaves
    // steeply and runs flat between. Shorter slurs keep the control x values they have.
    if (span > 1536)
    {
        m_ctrlX0 = 60;
        m_ctrlX1 = 964;
    }
    int Hgt;
    // Each half space is 50 units, negative for a slur above, so a bow of 5 gives -250. Another
    // slur on that side adds one more half space.
    if (above)
        Hgt = (otherAboveStart || otherAboveEnd) ? -(M + 1) * 50 : -M * 50;
    else
        Hgt = (otherBelowStart || otherBelowEnd) ? (M + 1) * 50 : M * 50;
    // A grace note leading to a main note gets a flatter bow. Ends at most two half spaces apart
    // halve it, so -250 becomes -125, and ends three apart keep three quarters, which truncates to
    // -187.
    if (S->IsGrace() && ! E->IsGrace())
    {
        if (S->StemIsUp() && ! E->StemIsUp() && ! above)
        {
            m_endSPos = m_startSPos;
            Hgt = 50;
        }
        else if (std::abs (s - e2) <= 2)
            Hgt /= 2;
        else if (std::abs (s - e2) == 3)
            Hgt = (int) (Hgt * 0.75);
    }
    m_ctrlY0 = m_ctrlY1 = (int16_t) Hgt;
    // Must come last, because the collision test runs on the curve built from the values just
    // stored.
    if (bAvoid)
        AvoidNotes (at, true, S, E);
}

bool CSlur::AvoidNotes (const TItemPlace& at, bool bAdjust, CNote* S, CNote* E)
{
    // Walks the notes of the slur's stream between S and E and pushes the curve off each one it
    // meets. Returns whether it met one, even if the push then cleared it; null S or E are looked
    // up here.
    CTrkBar* const tb = at.trkBar;
    if (tb == nullptr)
        return false;
    if (S == nullptr)
        S = AsNote (tb->FindStartNote (this));
    if (E == nullptr)
        E = AsNote (tb->FindEndNote (this));
    if (S == nullptr || E == nullptr)
        return false;
    if (! bAdjust)
    {
        // The test runs on a copy: nudges ask it, and must not lose the user's offsets.
        alignas (8) uint8_t copy[kLength];
        std::memcpy (copy, Bytes(), kLength);
        auto* trial = static_cast<CSlur*> (ConstructItem (SLUR_OBJ, copy));
        // Passes on the notes already found, so the copy never has to be looked up in the bar as a
        // spanner.
        return trial->AvoidNotes (at, true, S, E);
    }
    // The repel offsets are built up from zero, so repeated calls don't add to each other.
    m_repelVOffsets[0] = m_repelVOffsets[1] = 0;
    m_startVOffset = 0;
    const bool above = IsAbove();
    const TItemSV sv = GetItemSV();
    const int w = above ? -50 : 50;
    const TItemPlace own = PlaceOf (ChainOf (*tb), at);
    bool met = false;
    CTrkBar* nb = tb;
    int slot = S->m_slot;
    // The limit only bounds the walk; normally it stops at the end note or when no further note is
    // found.
    for (int guard = 0; guard < 4096; ++guard)
    {
        int barNumber = nb->m_number;
        CBarItem* found = nb->FindNextNote (sv, slot, &barNumber);
        if (found == nullptr || found == E)
            break;
        // The search can cross into a later bar, and the next slot and place must then refer to
        // that bar.
        if (barNumber != nb->m_number && nb->m_pScore != nullptr)
            nb = nb->m_pScore->GetTrkBar (nb->m_track, barNumber);
        if (nb == nullptr)
            break;
        slot = found->m_slot;
        auto* N = static_cast<CNote*> (found);
        const TItemPlace there = PlaceOf (ChainOf (*nb), at);
        TRect r = N->GetRect (there);
        const CStaff* staff = there.staff;
        // On a single staff the box is moved on the slur's side to where marks attach. For a slur
        // above, a box from 100 to 140 with the attach point at 80 becomes 80 to 140.
        if (GetStartStaff() == GetEndStaff() && staff != nullptr)
        {
            const int y = staff->SPosToY (there.page, N->GetMarkAttachSPos (there, above, false), N->GetStaff(), 0);
            if (above)
                r = TRect { r.x, y, r.w, r.y + r.h - y };
            else
                r = TRect { r.x, r.y, r.w, y - r.y };
        }
        // Leaves a margin of 25 units above and below the note.
        const int grow = staff != nullptr ? staff->UnitsToScreen (at.score, 25, 0) : 0;
        r.y -= grow;
        r.h += 2 * grow;
        int k = 0;
        // Each pass rebuilds the curve with the offsets so far, so the segment met can change from
        // step to step. Ten steps per note bound the push when the curve can't get clear.
        for (int step = 0; step < 10 && MeetsRect (own, r, &k); ++step)
        {
            met = true;
            // The push goes to the part of the curve that was hit: segments 0 to 2 move the start,
            // 16 to 19 the end, and 7 to 13 both control points equally. Between them, the nearer
            // control point takes the full step and the other a quarter: segment 5 of a slur above
            // adds -50 and -12.
            if (k <= 2)
                m_startVOffset = (int16_t) (m_startVOffset + w);
            else if (k >= 16)
                m_endVOffset = (int16_t) (m_endVOffset + w);
            else if (k <= 6)
            {
                m_repelVOffsets[0] = (int16_t) (m_repelVOffsets[0] + w);
                m_repelVOffsets[1] = (int16_t) (m_repelVOffsets[1] + w / 4);
            }
            else if (k <= 13)
            {
                m_repelVOffsets[0] = (int16_t) (m_repelVOffsets[0] + w);
                m_repelVOffsets[1] = (int16_t) (m_repelVOffsets[1] + w);
            }
            else
            {
                m_repelVOffsets[1] = (int16_t) (m_repelVOffsets[1] + w);
                m_repelVOffsets[0] = (int16_t) (m_repelVOffsets[0] + w / 4);
            }
        }
    }
    return met;
}

// Takes the note-dependent offsets that CalcShape adds out of the stored ones, so a slur saved
// with them included keeps its place. Each call subtracts again, so it may run only once for a
// slur.
void CSlur::FixEndOffsets (const TItemPlace& at, int version)
{
    CTrkBar* const tb = at.trkBar;
    if (tb == nullptr || at.engraver == nullptr)
        return;
    CNote* S = AsNote (tb->FindStartNote (this));
    CNote* E = AsNote (tb->FindEndNote (this));
    const bool above = IsAbove();
    const int sx = at.engraver->slurXOffset, sy = at.engraver->slurYOffset;
    const int ssx = at.engraver->slurStemXOffset, ssy = at.engraver->slurStemYOffset;
    const bool sBeamed = S != nullptr && S->HasBeam();
    if (S != nullptr)
    {
        const int t = OddStem (at, S) ? 25 : 0;
        int dh, dv;
        if (S->StemIsUp() && above)
        {
            // With an unbeamed odd stem at position 0 and version 1200, this removes ssx + 100
            // across and 25 - ssy down, exactly what CalcShape adds for that case.
            dh = ssx + (version < 1280 ? 100 : 0);
            dv = sBeamed ? t - sy : S->GetSPos (at) < -1 ? t : t - ssy;
        }
        else if (S->StemIsUp())
        {
            dh = sx + 50;
            dv = sy;
        }
        else if (above)
        {
            dh = sx + 50;
            dv = -sy;
        }
        else
        {
            dh = ssx;
            dv = sBeamed ? -t + sy : S->GetSPos (at) <= 1 ? -t + ssy : -t;
        }
        m_startHOffset = (int16_t) (m_startHOffset - dh);
        m_startVOffset = (int16_t) (m_startVOffset - dv);
    }
    if (E != nullptr)
    {
        const int t = OddStem (at, E) ? 25 : 0;
        int dh, dv;
        if (E->StemIsUp() && above)
        {
            dh = 100 - ssx;
            dv = sBeamed ? t - sy : E->GetSPos (at) < -1 ? t : t - ssy;
        }
        else if (E->StemIsUp())
        {
            dh = sx + 50;
            dv = sy;
        }
        else if (above)
        {
            dh = 50 - sx;
            dv = -sy;
        }
        else
        {
            dh = -ssx;
            dv = sBeamed ? -t + sy : E->GetSPos (at) <= 1 ? -t + ssy : -t;
        }
        m_endHOffset = (int16_t) (m_endHOffset - dh);
        m_endVOffset = (int16_t) (m_endVOffset - dv);
    }
}

// With bNoFlip the direction stays and only the fit is redone. Otherwise the vertical offsets
// change sign, because away from the notes now points the other way, and a linked part toggles its
// flipped mark.
void CSlur::Flip (const TItemPlace& at, bool bNoFlip)
{
    if (! bNoFlip)
    {
        SetAbove (! IsAbove());
        m_startVOffset = (int16_t) -m_startVOffset;
        m_endVOffset = (int16_t) -m_endVOffset;
        if (InLinkedPart (at.score))
            m_childOffsets[8] = (int16_t) (m_childOffsets[8] != 0 ? 0 : 1);
    }
    FitToNotes (at, true, true);
}

// ---- editing
void CSlur::DragBy (TDragInfo& drag)
{
    // In a linked part every change goes into the part's own offsets and leaves the score's values
    // as they were.
    const bool part = InLinkedPart (drag.score);
    int16_t* c = m_childOffsets;
    // Moves the whole slur: shifting both ends is enough, as the control points are placed
    // relative to them.
    if (drag.option || drag.command)
    {
        int16_t& sh = part ? c[0] : m_startHOffset;
        int16_t& sv = part ? c[1] : m_startVOffset;
        int16_t& eh = part ? c[2] : m_endHOffset;
        int16_t& ev = part ? c[3] : m_endVOffset;
        sh = (int16_t) (sh + drag.dx);
        eh = (int16_t) (eh + drag.dx);
        sv = (int16_t) (sv + drag.dy);
        ev = (int16_t) (ev + drag.dy);
        return;
    }
    int16_t& cx0 = part ? c[4] : m_ctrlX0;
    int16_t& cx1 = part ? c[5] : m_ctrlX1;
    int16_t& cy0 = part ? c[6] : m_ctrlY0;
    int16_t& cy1 = part ? c[7] : m_ctrlY1;
    switch (drag.hit.kind)
    {
        // Control heights hang from the start point, so they take the opposite change to stay put:
        // moving the start by -10 adds 10 to both.
        case 0:
            Add (part ? c[0] : m_startHOffset, drag.dx);
            Add (part ? c[1] : m_startVOffset, drag.dy);
            cy0 = (int16_t) (cy0 - drag.dy);
            cy1 = (int16_t) (cy1 - drag.dy);
            break;
        // A single control point follows at half the slot change, while dragging the body shifts
        // both by the full amount.
        case 1:
            cx0 = (int16_t) (cx0 + drag.slotDX / 2);
            cy0 = (int16_t) (cy0 + drag.dy);
            break;
        case 2:
            cx1 = (int16_t) (cx1 + drag.slotDX / 2);
            cy1 = (int16_t) (cy1 + drag.dy);
            break;
        case 4:
            cx0 = (int16_t) (cx0 + drag.slotDX);
            cx1 = (int16_t) (cx1 + drag.slotDX);
            cy0 = (int16_t) (cy0 + drag.dy);
            cy1 = (int16_t) (cy1 + drag.dy);
            break;
        // Needs no correction of the control heights, which don't depend on the end point.
        case 100:
            Add (part ? c[2] : m_endHOffset, drag.dx);
            Add (part ? c[3] : m_endVOffset, drag.dy);
            break;
        default: break;
    }
}

void CSlur::SetNoteStart (CRawHead* note, bool on, int)
{
    if (note != nullptr)
        note->SetStartSlur (on);
}
void CSlur::SetNoteEnd (CRawHead* note, bool on, int)
{
    if (note != nullptr)
        note->SetEndSlur (on);
}

// A null or non-slur source clears the offsets, so none are left over from an earlier link.
void CSlur::CopyLinkedData (const CBarItem* other)
{
    if (other != nullptr && other->IsSlur())
        std::memcpy (m_childOffsets, static_cast<const CSlur*> (other)->m_childOffsets, sizeof m_childOffsets);
    else
        std::memset (m_childOffsets, 0, sizeof m_childOffsets);
}

void CSlur::SyncDirection (const TItemPlace& at)
{
    if (PartFlipped())
    {
        // Zeroed before the call because Flip toggles this entry in a linked part: it ends as 1
        // there and stays 0 elsewhere.
        m_childOffsets[8] = 0;
        Flip (at, false);
    }
}

int CSlur::GetVelocity() const
{
    // A value counts only when it is positive and the type is 1; -1 tells the caller there is
    // none.
    return m_playback.velValue > 0 && m_playback.velocityType == 1 ? m_playback.velValue : -1;
}

int CSlur::GetCtrlNum (int i) const
{
    // Controller numbers are stored one higher so that 0 can mean none: 12 gives 11 and 0 gives
    // -1.
    const int n = i == 0 ? m_playback.ctrlNum0 : m_playback.ctrlNum1;
    return n > 0 ? n - 1 : -1;
}

// ---- files
void CSlur::WriteXML (juce::XmlElement& e) const
{
    CTieType::WriteXML (e);
    e.setAttribute ("ctrlX0", m_ctrlX0);
    e.setAttribute ("ctrlY0", m_ctrlY0);
    e.setAttribute ("ctrlX1", m_ctrlX1);
    e.setAttribute ("ctrlY1", m_ctrlY1);
    // Offsets that are all zero are left out, while the control points are always written.
    if (m_repelVOffsets[0] != 0 || m_repelVOffsets[1] != 0)
        SetXmlShortArray (e, "repelVOffsets", m_repelVOffsets, 2);
    if (std::any_of (m_childOffsets, m_childOffsets + 9, [] (int16_t v) { return v != 0; }))
        SetXmlShortArray (e, "childOffsets", m_childOffsets, 9);
    if (m_playback.durValue != 0)
        e.setAttribute ("notePct", m_playback.durValue);
    m_playback.WriteXML (*e.createNewChildElement ("Playback"));
}

void CSlur::ReadXML (const juce::XmlElement& e)
{
    CTieType::ReadXML (e);
    // The present value serves as the default, so a missing attribute leaves that control point
    // alone.
    m_ctrlX0 = (int16_t) e.getIntAttribute ("ctrlX0", m_ctrlX0);
    m_ctrlY0 = (int16_t) e.getIntAttribute ("ctrlY0", m_ctrlY0);
    m_ctrlX1 = (int16_t) e.getIntAttribute ("ctrlX1", m_ctrlX1);
    m_ctrlY1 = (int16_t) e.getIntAttribute ("ctrlY1", m_ctrlY1);
    m_oldOffsetClock = 0;
    GetXmlShortArray (e, "repelVOffsets", m_repelVOffsets, 2);
    GetXmlShortArray (e, "childOffsets", m_childOffsets, 9);
    if (const auto* p = e.getChildByName ("Playback"))
        m_playback.ReadXML (*p);
    if (e.hasAttribute ("endOffsetClock"))
        SetEndOffsetClock (e.getIntAttribute ("endOffsetClock"));
    m_notePct = (int16_t) e.getIntAttribute ("notePct", 0);
    // Needs the Playback child read first, because the larger of the two values is kept: a
    // duration of 0 with notePct 80 becomes 80.
    if (m_notePct > m_playback.durValue)
        m_playback.durValue = m_notePct;
    SetLength (kLength);
}

void CSlur::ConvertOld()
{
    CTieType::ConvertOld();
    // The length check has to come before any field is swapped, so that a truncated record throws
    // instead of being read past its end.
    const bool shortLayout = gFileVersion <= 1023;
    // Older slurs had no playback record; the part offsets came later still.
    if (GetLength() < (shortLayout ? 56 : 88))
        ThrowOnError (kErrCorrupted);
    Swap16 (m_ctrlX0);
    Swap16 (m_ctrlX1);
    Swap16Units (m_ctrlY0);
    Swap16Units (m_ctrlY1);
    Swap16 (m_oldOffsetClock);
    Swap16 (m_notePct);
    // The short layout has no playback block, so room is inserted for it; only the longer layout
    // has values there to swap.
    if (shortLayout)
        InsertBytes ((uint8_t*) &m_playback, (int) sizeof (TPlayback));
    else
    {
        Swap16 (m_playback.attackFromValue);
        Swap16 (m_playback.attackToValue);
        Swap16 (m_playback.durValue);
        Swap16 (m_playback.velValue);
    }
    // Uses the clock after its bytes are swapped, then clears the old field so the offset is held
    // in one place.
    SetOffsetClock (m_oldOffsetClock);
    m_oldOffsetClock = 0;
    // Values up to 80 are replaced by 100, while 81 is kept; the result also becomes the playback
    // duration.
    if (m_notePct <= 80)
        m_notePct = 100;
    m_playback.durValue = m_notePct;
    m_repelVOffsets[0] = m_repelVOffsets[1] = 0;
    std::memset (m_childOffsets, 0, sizeof m_childOffsets);
    SetLength (kLength);
}

void CSlur::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    SetLength (kLength);
}

// ---- playback
int CSlur::GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev)
{
    // Works without a bar or score: the last bar then equals the start bar, so the loop at the end
    // never runs and never touches the null score.
    CScore* score = trkBar != nullptr ? trkBar->m_pScore : nullptr;
    ev.playback = m_playback;
    ev.startBar = trkBar != nullptr ? (int) trkBar->m_number : 0;
    // The caller's startClock is a base that the slur's own clock and offset are added to.
    ev.startClock = ev.startClock + m_clock + m_playback.offsetClock0;
    ev.startSlot = m_slot;
    ev.voice = GetVoice();
    const int lastBar = score != nullptr ? score->GetNumBars() - 1 : ev.startBar;
    const int endBar = std::min (ev.startBar + (int) m_endBar, lastBar);
    int endClock = 0;
    CTrkBar* endTrkBar = score != nullptr ? score->GetTrkBar (trkBar->m_track, endBar) : nullptr;
    // The end note's clock is preferred; without one, the stored end slot is converted in the end
    // bar, and failing that the clock stays 0.
    if (CBarItem* note = trkBar != nullptr ? trkBar->FindEndNote (this) : nullptr)
        endClock = note->GetPartClock (ALL_PARTS);
    else if (endTrkBar != nullptr)
        endClock = endTrkBar->SlotToClock (GetItemSV(), m_endSlot, false);
    CBar* end = score != nullptr ? score->GetBar (endBar) : nullptr;
    // Must be worked out while endClock still counts from the end bar, before the loop adds the
    // earlier bars.
    ev.endSlot = end != nullptr ? end->ClockToSlot (endClock, true) : m_endSlot;
    // Makes the end clock count from the start bar: two bars of 1920 clocks and an end at 480 in
    // the third give 4320.
    for (int b = ev.startBar; b < endBar; ++b)
        if (CBar* bar = score->GetBar (b))
            endClock += bar->GetTotalClocks();
    ev.endClock = endClock + m_playback.offsetClock1;
    ev.endBar = endBar;
    return 2;
}

