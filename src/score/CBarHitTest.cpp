/*
 * Finds what lies under a point on a measure and carries out the drags that begin there. PtInItem
 * tests the marks that belong to the measure itself and reports a kind and a part, while
 * FindItemAt searches the items in the track bars and then those kept with the measure; the
 * HitTest methods cover the clef, key and meter areas. A drag runs through BeginDrag, DragBy and
 * EndDrag: the first copies the hit's kind and part into drag.aux1 and drag.aux2, and the other
 * two choose between loop range and barline by them. Loop drags also share gLoopDragOffsets
 * between calls, so BeginDrag has to come first.
 */
#include "score/CBar.h"
#include <algorithm>
#include "score/CDocumentHost.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/TTimeRange.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TScoreCursor.h"
#include "score/TPartInfo.h"
#include "score/TDragInfo.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "items/CBarNumber.h"
#include "items/CHitPoint.h"
#include "items/CJumper.h"
#include "items/CKeySig.h"
#include "items/CText.h"
#include "score/CBarItem.h"
#include "score/PageDrawState.h"
#include "score/CBeatChart.h"

namespace
{
constexpr int kLoopEndHit = 7; // the hit kind of a loop range end
// The left and top edges count as inside, the right and bottom ones do not, so boxes that touch
// never both claim a point: x 10 with w 5 takes 10 to 14.
bool InBox (TPoint pt, int x, int y, int w, int h) { return pt.x >= x && pt.x < x + w && pt.y >= y && pt.y < y + h; }
} // namespace

// The tests run in a fixed order and the first match returns, so their order is the priority where
// marks overlap. On a miss the method returns false with info.bar and info.item still written by
// the first lines, so callers must go by the result and not by those fields.
bool CBar::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    info.bar = this;
    info.item = this;
    CScore* score = m_pScore;
    CLine* line = m_pLine;
    if (score == nullptr || line == nullptr)
        return false;
    // Writes kind and part last, over anything an item's own PtInItem left in them. With trackZero
    // the track bar is that of track 0, whichever staff was hit; for kind 0 the staff index
    // travels in part instead.
    auto hit = [&] (int kind, int part, bool trackZero) {
        info.kind = kind;
        info.part = part;
        if (trackZero)
            info.trkBar = score->GetTrkBar (0, m_number);
        return true;
    };
    // The break mark at the right edge of a measure.
    auto breakBox = [&] (CBar* b) {
        const int s = (int) score->PageToScreen (100.0f);
        const int y = (int) ((float) line->GetTopY() - PageToPixels (at.score, 20.0f) - (float) (s / 2));
        return InBox (pt, b->GetRight() - (int) (1.5f * (float) s), y, (int) (1.5f * (float) s), s);
    };

    if (IsHidden())
    {
        // A hidden measure offers only its own break mark here, then still goes on to the hit
        // points and repeat marks tested further down.
        if (m_lineBreak != 0 && breakBox (this))
            return hit (6, 0, false);
    }
    else
    {
        // the ends of the transport's loop range, while the page shows it
        if (info.loopShown)
        {
            const TTimeRange range = DocumentHost().LoopRange();
            if (range.Contains (m_number, 0))
            {
                // Each marker is s wide and 2 s high, its top 3 s above the system. The start
                // marker begins at the measure's left edge and the end marker finishes at the
                // right one: for edges 100 and 299 and s = 6, the end marker runs from 293.5 to
                // 299.5.
                const float s = PageToPixels (at.score, 6.0f);
                const float x0 = (float) GetLeft() - 0.5f;
                const float top = (float) line->GetTopY() - 0.5f - 3.0f * s;
                const auto inMarker = [&] (float left) {
                    return (float) pt.x >= left && (float) pt.x < left + s && (float) pt.y >= top && (float) pt.y < top + 2.0f * s;
                };
                if (m_number == range.startBar && inMarker (x0))
                    return hit (7, 0, false);
                // endBar is exclusive, so the end marker belongs to the measure before it. In a
                // range of one measure both markers lie in the same measure, and the start marker
                // wins if they overlap.
                if (m_number == range.endBar - 1 && inMarker (x0 + (float) std::max (GetRight() - GetLeft() + 1, 0) - s))
                    return hit (7, 1, false);
            }
        }
        // The conversion to int can give 0 at a small zoom; the floor of 1 keeps the barline's
        // handle reachable.
        const int tolerance = std::max (1, (int) PageToPixels (at.score, 2.0f));
        for (int i = 0; i < line->m_numStaves; ++i)
            if (score->IsStaffShown (line, i)
                && PointsNear (pt, TPoint { GetRight(), line->GetStaff (i)->GetTopLineY (at.page, -1) }, tolerance))
                return hit (0, i, true);
        if (m_makeSystem != 0)
        {
            // The mark stands at the last measure of the system, yet the hit is reported for this
            // one, since info.bar and info.item were set to it at the start.
            CBar* last = score->GetBar (line->m_firstBar + line->m_numBars - 1);
            if (last != nullptr && breakBox (last))
                return hit (6, 0, false);
        }
        if (m_lineBreak != 0 && breakBox (this))
            return hit (6, 0, false);
        // the beat chart's pulse handles, while it is shown
        if ((m_flags & kShowChart) != 0 && m_multiBarAmount == 0)
            if (CBeatChart* chart = GetBeatChart())
            {
                const int y0 = GetChartY (*this);
                const int t = score->ScaleToScreen (6);
                // The floor of 1 protects the modulo below from a zero divisor. A pulse on a beat
                // stands one t below y0 and any other two: with 256 clocks to a beat, clock 512
                // lies at y0 + t and clock 128 at y0 + 2 t.
                const int beat = std::max<int> (1, m_meter.beatClocks);
                for (int j = 0; (m_flags & kShowChart) != 0 && j < chart->GetNumPulses(); ++j)
                {
                    const TPulse& pulse = chart->Pulses()[j];
                    const int top = y0 + (pulse.clock % beat == 0 ? t : 2 * t);
                    if (InBox (pt, SlotToX (pulse.slot, GetStaff (m_bcStaff)) - t / 2, top, t, t))
                        return hit (1, j, true);
                }
            }
        // system and rehearsal texts kept with the measure
        for (CScoreItem* it = nullptr; GetNextItem (it, TEXT_OBJ);)
        {
            // Set before the item is asked, so this hit test writes to each text it visits, hit or
            // not.
            static_cast<CText*> (it)->m_inConductor = 1;
            if (it->PtInItem (PlaceOf (*this, at.artist), pt, info))
            {
                info.item = it;
                return hit (5, 0, true);
            }
        }
        if (CBarNumber::HitTestAt (PlaceOf (*this, at.artist), this, pt, info))
        {
            // The kind has to be saved before hit() runs, because hit() overwrites it with 3.
            info.third = info.kind; // the staff whose number was hit
            info.item = CBarNumber::GetRulingItem (this, false);
            return hit (3, 0, true);
        }
    }
    for (int i = 0; i < score->GetNumHitPoints(); ++i)
    {
        CHitPoint hp;
        if (! PlaceHitPoint (i, hp))
            continue;
        TItemPlace on = PlaceOf (*this, at.artist);
        // The first visible staff is the reference for placing hit points. A negative index,
        // meaning no such staff, falls back to staff 0.
        on.staff = line->GetStaff (std::max (0, line->GetFirstVisibleStaff()));
        const TRect r = hp.GetRect (on);
        if (InBox (pt, r.x, r.y, r.w, r.h))
        {
            info.rect = r;
            return hit (9, i, false);
        }
    }
    // repeats and navigation marks, also those of the measure whose ending stands over this one
    const int first = std::max (0, line->GetFirstVisibleStaff());
    CStaff* firstStaff = line->GetStaff (first);
    // one staff space from x, over the first visible staff: a repeat barline's box
    auto inRepeatBox = [&] (int x) {
        if (firstStaff == nullptr)
            return false;
        const int top = firstStaff->GetTopLineY (at.page, -1);
        return InBox (pt, x, top, (int) firstStaff->GetSpaceSize (at.score, 0), firstStaff->GetBottomLineY (at.page, -1) - top);
    };
    auto jumperHit = [&] (CBar& bar) {
        for (CScoreItem* it = nullptr; bar.GetNextItem (it, 0);)
        {
            // Endings are left out here; FindItemAt tests those kept with the measure.
            if (! it->IsJumper() || it->IsEnding() || it->IsDeleted())
                continue;
            bool in = it->PtInItem (PlaceOf (bar, at.artist), pt, info);
            // A repeat also answers to a box one staff space wide that ends at the measure's right
            // edge, so its barline can be hit even where the item's own test says no.
            if (! in && static_cast<const CJumper*> (it)->m_kind == CJumper::kRepeat && firstStaff != nullptr)
                in = inRepeatBox (bar.GetRight() - (int) firstStaff->GetSpaceSize (at.score, 0));
            if (in)
            {
                info.item = it;
                return true;
            }
        }
        return false;
    };
    if (jumperHit (*this))
        return hit (2, 0, true);
    // The item found may belong to the other measure, but hit() still takes the track bar by this
    // measure's number. The test against this avoids searching the same items twice.
    if (m_underEndingBar != -1)
        if (CBar* under = score->GetBar (m_underEndingBar); under != nullptr && under != this && jumperHit (*under))
            return hit (2, 0, true);
    if (HasStartRepeat() && inRepeatBox (GetLeft()))
        return hit (8, 0, true);
    return false;
}

// Moves the right barline by d, in the units of m_bcWidth. No measure is taken below a width of
// 100: a d that would do so here is refused outright, and neighbours that cannot give the room
// keep their width. The stored widths change first and Justify then lays the system out from them.
void CBar::DragBarlineBy (const TLayoutContext& lc, int d, bool bControl)
{
    CLine* line = m_pLine;
    if (line == nullptr || m_pScore == nullptr || m_bcWidth + d < 100)
        return;
    // The last barline has no neighbour to take room from, so the drag eats into the gap at the
    // right edge instead, which stops at 0; the measure's own widths stay as they are.
    if (IsLastInLine())
        line->m_rightEdgeGap = std::max (0, line->m_rightEdgeGap - d);
    else
    {
        std::vector<CBar*> following;
        for (int n = m_number + 1; n < line->m_firstBar + line->m_numBars; ++n)
            if (CBar* b = m_pScore->GetBar (n); b != nullptr && ! b->IsHidden())
                following.push_back (b);
        if (bControl)
        {
            if (! following.empty())
            {
                CBar* next = following.front();
                // With control held, only the next visible measure pays, and the trade is all or
                // nothing: if it is 120 wide, a d of 30 would leave 90, so neither measure
                // changes.
                if (next->m_userWidth - d >= 100 && next->m_bcWidth - d >= 100)
                {
                    m_userWidth = (int16_t) (m_userWidth + d);
                    m_bcWidth = (int16_t) (m_bcWidth + d);
                    next->m_userWidth = (int16_t) (next->m_userWidth - d);
                    next->m_bcWidth = (int16_t) (next->m_bcWidth - d);
                }
            }
        }
        else
        {
            m_userWidth = (int16_t) (m_userWidth + d);
            m_bcWidth = (int16_t) (m_bcWidth + d);
            if (! following.empty())
            {
                // The division drops the remainder: d = 50 over three measures takes 16 from each,
                // 48 in all, and d = 2 takes nothing. A measure that would fall below 100 is
                // passed over and its share is not handed to the others.
                const int share = d / (int) following.size();
                for (CBar* b : following)
                    if (b->m_userWidth - share >= 100)
                    {
                        b->m_userWidth = (int16_t) (b->m_userWidth - share);
                        b->m_bcWidth = (int16_t) (b->m_bcWidth - share);
                    }
            }
        }
    }
    line->Justify (lc);
}

namespace
{
// A loop range end (drag.aux2: 0 the start, 1 the end) follows the pointer over the measures of
// `bar`'s system; dragged past the other end, the range becomes the one measure beyond and the
// other end is dragged on. The transport keeps the range.
void DragLoopEnd (CBar& bar, TDragInfo& drag)
{
    CLine* line = bar.m_pLine;
    CScore* score = bar.m_pScore;
    if (line == nullptr || score == nullptr || line->m_numBars <= 0)
        return;
    // The transport's range has an exclusive end, while first and last below are both inclusive;
    // the end is converted back before it is stored.
    TTimeRange range = DocumentHost().LoopRange();
    int first = range.startBar, last = range.endBar - 1;
    const int x = drag.point.x;
    // the first measure of the system whose right edge lies at or right of the pointer
    CBar* firstBar = score->GetBar (line->m_firstBar);
    CBar* lastBar = score->GetBar (line->m_firstBar + line->m_numBars - 1);
    const bool leftOfSystem = firstBar != nullptr && x < firstBar->GetLeft();
    // Starts as the measure after the system, which is the result when the pointer is right of
    // every measure. For a system of measures 4 to 7, a pointer beyond the right edge gives 8 and
    // one left of the system gives 3.
    int found = line->m_firstBar + line->m_numBars;
    CBar* foundBar = nullptr;
    if (leftOfSystem)
        found = line->m_firstBar - 1;
    else
        for (int n = line->m_firstBar; n < line->m_firstBar + line->m_numBars; ++n)
            if (CBar* b = score->GetBar (n); b != nullptr && b->GetRight() >= x)
            {
                found = n;
                foundBar = b;
                break;
            }
    CBar* edgeBar = foundBar != nullptr ? foundBar : lastBar;
    int part = drag.aux2;
    // Read before the branches below overwrite the entry, because a drag left of the system
    // continues from the old offset.
    const int heldOffset = gLoopDragOffsets[part & 1];
    bool swapped = false;
    if (part == 0)
    {
        first = found;
        // The offset is the distance in pixels from the measure's edge to the pointer, the left
        // edge for the start and the right one for the end.
        gLoopDragOffsets[0] = edgeBar != nullptr ? x - edgeBar->GetLeft() : 0;
        if (first > last)
        {
            // With a range of startBar 2 and endBar 5, a start dragged to measure 6 gives first =
            // last = 5, so only measure 5 is looped and the end is held from then on.
            first = last = range.endBar; // the measure after the old range; the end is dragged on
            part = 1;
            swapped = true;
            gLoopDragOffsets[0] = gLoopDragOffsets[1] = 0;
        }
    }
    else
    {
        last = found;
        gLoopDragOffsets[1] = edgeBar != nullptr ? x - edgeBar->GetRight() : 0;
        if (last < first)
        {
            // The mirror case: with startBar 5, an end dragged to measure 3 gives first = last =
            // 4, and the start is held next.
            first = last = range.startBar - 1; // the measure before the old start; the start is dragged on
            part = 0;
            swapped = true;
            gLoopDragOffsets[0] = gLoopDragOffsets[1] = 0;
        }
    }
    // Left of the system no measure was found and the offset above came from the last one, so it
    // is replaced by the held offset plus this step's movement. After a swap both offsets stay 0.
    if (leftOfSystem && ! swapped)
        gLoopDragOffsets[part] = heldOffset + drag.pixelDX;
    // Stored back so that the next DragBy moves the end now held.
    drag.aux2 = part;
    if (first < 0)
    {
        first = 0;
        gLoopDragOffsets[0] = 0;
    }
    // Right of the last system, found is one past the score: with 12 measures it is 12, which is
    // cut to 11, and the offset that led there is dropped.
    if (last > score->GetNumBars() - 1)
    {
        last = score->GetNumBars() - 1;
        gLoopDragOffsets[1] = 0;
    }
    range.startBar = first;
    range.endBar = last + 1;
    DocumentHost().SetLoopRange (range);
}
} // namespace

// The width is saved only for a barline drag, since dragging a loop end changes the transport's
// range and not the measure.
void CBar::BeginDrag (TDragInfo& drag)
{
    CScoreItem::BeginDrag (drag);
    // the part pressed, for the rest of the drag: a loop end (kind 7) or the barline
    drag.aux1 = drag.hit.kind;
    drag.aux2 = drag.hit.part;
    if (drag.aux1 == kLoopEndHit)
        gLoopDragOffsets[0] = gLoopDragOffsets[1] = 0;
    else
        drag.saved = m_userWidth;
}

void CBar::DragBy (TDragInfo& drag)
{
    // A loop end is placed from the pointer's position, so it is updated even when dx is 0; a
    // barline moves by dx and needs one.
    if (drag.aux1 == kLoopEndHit)
        DragLoopEnd (*this, drag);
    else if (drag.dx != 0)
        DragBarlineBy (LayoutContextOf (m_pScore, drag.place.artist, drag.modes), drag.dx, drag.control);
}

// In a part score the new widths are recorded as an alteration and the method ends there;
// otherwise a moved barline gets a final layout and its system is marked for redrawing.
void CBar::EndDrag (TDragInfo& drag)
{
    CScore* score = drag.score;
    if (score != nullptr && score->GetMainScore() != nullptr)
    {
        const CTrack* track = drag.place.trkBar != nullptr ? score->GetTrack (drag.place.trkBar->m_track) : nullptr;
        if (track == nullptr || ! drag.moved)
            return;
        const int mainTrack = score->FindMainTrackIndex (track->m_uniqueId);
        // The order is part of the record: m_bcWidth first, m_userWidth second. Nothing is
        // recorded when the part's track has no counterpart in the main score.
        const int16_t widths[2] = { m_bcWidth, m_userWidth };
        if (mainTrack >= 0)
            score->SetPartAlteration (8, m_number, 2, widths, MakeAlterLocation (mainTrack, m_number, 0, 0));
        return;
    }
    gLoopDragOffsets[0] = gLoopDragOffsets[1] = 0;
    if (! drag.moved || m_pLine == nullptr || drag.aux1 == kLoopEndHit)
        return;
    m_pLine->Justify (LayoutContextOf (m_pScore, drag.place.artist, drag.modes));
    m_pLine->AddUpdateRect (TItemPlace { .page = m_pLine->GetPage() });
}

namespace
{
// The live item of a track bar under pt by the measure's rules of what counts, measured in the
// track bar's records as like measures; null none.
CScoreItem* FindInTrkBar (CBar& bar, CTrkBar* tb, const int* pt, bool showInvisible, int width, const TItemPlace& like, THitInfo& info)
{
    CScore* score = bar.m_pScore;
    const TPoint p { pt[0], pt[1] };
    const TItemPlace at = PlaceOf (ChainOf (*tb), like);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->IsPartAlter())
            continue;
        // A hidden item can still be hit while it is selected, even when invisible items are not
        // shown.
        if (bi->IsHidden() && ! showInvisible && ! bi->IsSelected())
            continue;
        // Only notes, rests and raw notes are tied to the active voice; other items answer in
        // whichever voice they stand.
        if (! score->IsActiveVoice (bi->GetVoice()) && (bi->IsNoteOrRest() || bi->IsRawNote()))
            continue;
        if (bi->IsNoteOrRest() || bi->IsRawNote())
        {
            // Drops notes and rests whose slot lies more than a measure's width from the pointer
            // before their own test is asked. Raw notes skip this check.
            if (! bi->IsRawNote() && std::abs (bar.SlotToX (bi->GetSlot(), at.staff) - pt[0]) > width)
                continue;
        }
        else if (bi->IsKeySig() && static_cast<CKeySig*> (bi)->DontShow())
            continue;
        if (it->PtInItem (at, p, info))
            return it;
    }
    return nullptr;
}
// A data item of `controller` drawn on the controller graph under pt: its dot stands at the
// item's clock, value / 128 of the staff's height above its bottom line, in a square of 2/3 of
// a staff space.
CScoreItem* FindControllerIn (CBar& bar, CTrkBar* tb, CStaff* staff, const int* pt, int controller)
{
    const CPage* page = bar.GetPage();
    // The dot reaches half pixels to either side, and never less than 1: a staff space of 9 gives
    // a square of 6 and a half of 3.
    const int half = std::max (1, (int) (staff->GetSpaceSize (bar.m_pScore, 0) * 2.0f / 3.0f) / 2);
    const int height = staff->GetHeight (page, 0);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        if (! it->IsData() || ! it->IsControllerNum (controller))
            continue;
        auto* bi = static_cast<CBarItem*> (it);
        const int x = bar.ClockToX (bi->GetClock());
        // Multiplying before dividing keeps the precision in whole numbers: value 64 on a staff 40
        // high stands 20 pixels above the bottom line.
        const int y = staff->GetBottomLineY (page, bi->GetStaff()) - bi->GetValue() * height / 128;
        if (std::abs (pt[0] - x) <= half && std::abs (pt[1] - y) <= half)
            return it;
    }
    return nullptr;
}
} // namespace

// Returns the first item hit, going through the staves from the top index down and through each
// track bar in record order. A multi-measure rest takes precedence over a controller of 0 or more,
// which in turn replaces the normal search; all three fall back on the items kept with the
// measure. Without a hit the result is null and the cursor is left untouched.
CScoreItem* CBar::FindItemAt (const int* pt, TScoreCursor* hit, THitInfo& info, const TItemPlace& like, int controller)
{
    CScore* score = m_pScore;
    CLine* line = m_pLine;
    // Marks the kind as not set, so that the end of the method can tell whether an item's own test
    // supplied one; if none did, it becomes 0.
    info.kind = -1;
    info.item = nullptr;
    info.bar = this;
    if (score == nullptr || line == nullptr)
        return nullptr;
    // A multi-measure rest shows only its tempo marks, texts, key changes and the rest itself.
    const bool multiRest = m_multiBarAmount > 0;
    if (IsHidden() && ! multiRest)
        return nullptr;
    const int width = GetScreenWidth();
    const bool showInvisible = score->m_bShowInvisibles; // hit tests run on the screen only
    CScoreItem* found = nullptr;
    CTrkBar* foundTb = nullptr;
    int foundTrack = -1;
    if (multiRest)
        for (int t = 0; t < line->m_numStaves && found == nullptr; ++t)
        {
            CTrkBar* tb = score->GetTrkBar (t, m_number);
            if (tb == nullptr)
                continue;
            const TPoint p { pt[0], pt[1] };
            const TItemPlace at = PlaceOf (ChainOf (*tb), like);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* bi = static_cast<CBarItem*> (it);
                if (! bi->IsHidden() && (bi->IsTempo() || bi->IsText() || bi->IsKeySig() || bi->IsMultiRest()) && bi->PtInItem (at, p, info))
                {
                    found = bi;
                    foundTb = tb;
                    foundTrack = t;
                    break;
                }
            }
        }
    else if (controller >= 0)
        for (int t = 0; t < line->m_numStaves && found == nullptr; ++t)
        {
            CTrkBar* tb = score->GetTrkBar (t, m_number);
            CStaff* staff = line->GetStaff (t);
            if (tb == nullptr || staff == nullptr || ! score->IsStaffShown (line, t))
                continue;
            found = FindControllerIn (*this, tb, staff, pt, controller);
            if (found != nullptr)
            {
                foundTb = tb;
                foundTrack = t;
            }
        }
    else
        for (int t = 0; t < line->m_numStaves && found == nullptr; ++t)
        {
            if (! score->IsStaffShown (line, t))
                continue;
            CTrkBar* tb = score->GetTrkBar (t, m_number);
            if (tb == nullptr)
                continue;
            found = FindInTrkBar (*this, tb, pt, showInvisible, width, like, info);
            if (found != nullptr)
            {
                foundTb = tb;
                foundTrack = t;
            }
        }
    if (found == nullptr)
    {
        // Tempo marks, expressions and endings kept with the measure, measured where they are
        // drawn: on the first visible staff.
        const TPoint p { pt[0], pt[1] };
        const int first = std::max (0, line->GetFirstVisibleStaff());
        CTrkBar* firstTb = score->GetTrkBar (first, m_number);
        // Starts from the caller's place to keep its other settings, then points it at this
        // measure and at the staff these items are drawn on.
        TItemPlace at = like;
        at.bar = this;
        at.line = line;
        at.staff = line->GetStaff (first);
        at.trkBar = firstTb;
        at.page = GetPage();
        at.score = score;
        for (CScoreItem* it = nullptr; GetNextItem (it, 0);)
            if ((it->IsTempo() || it->IsExpression() || it->IsEnding()) && it->PtInItem (at, p, info))
            {
                found = it;
                foundTrack = first;
                foundTb = firstTb;
                break;
            }
    }
    if (found == nullptr)
        return nullptr;
    info.item = found;
    info.trkBar = foundTb;
    info.bar = this;
    if (info.kind < 0)
        info.kind = 0;
    if (hit != nullptr)
    {
        hit->m_track = foundTrack;
        hit->m_pTrack = score->GetTrack (foundTrack);
        hit->m_pStaff = line->GetStaff (foundTrack);
        hit->m_bar = m_number;
        hit->m_pBar = this;
        hit->m_pTrkBar = foundTb;
        hit->m_pLine = line;
        hit->m_line = line->m_number;
        hit->m_pItem = found;
    }
    return found;
}

bool CBar::HitTestStartClef (const int* pt, CStaff* staff)
{
    if (staff == nullptr || (staff->m_flags & CStaff::kShowClef) == 0 || m_pLine == nullptr || m_pScore == nullptr)
        return false;
    const TRect r = staff->GetRect (GetPage());
    const float space = staff->GetSpaceSize (m_pScore, 0);
    // A staff smaller than the largest in the system has its clef further right, by twice the
    // difference in spacing: with a largest spacing of 10 and a space of 8, that is 4 pixels.
    const int x0 = r.x + staff->UnitsToScreen (m_pScore, m_pScore->m_engraver.barToClef, 0)
                   + 2 * (m_pLine->GetScreenMaxSpacing() - (int) space);
    return pt[0] >= x0 && (float) pt[0] < (float) x0 + 2.5f * space && pt[1] >= r.y && pt[1] < r.y + r.h;
}

// Answers only in the first measure of a system, and only for points within the staff's rectangle.
bool CBar::HitTestStartKey (const int* pt, CStaff* staff)
{
    if (staff == nullptr || m_pLine == nullptr || m_number != m_pLine->m_firstBar)
        return false;
    const TRect r = staff->GetRect (GetPage());
    if (pt[0] < r.x || pt[0] >= r.x + r.w || pt[1] < r.y || pt[1] >= r.y + r.h)
        return false;
    const int g = m_pLine->GetScreenMaxSpacing();
    int x0 = m_pLine->GetKeyX (m_pLine->GetPage());
    // The key's position is moved left by one spacing when a meter is present but no key width, by
    // two when there is no meter, and not at all when both have a width.
    if (m_pLine->m_meterWidth > 0)
    {
        if (m_pLine->m_keyWidth == 0)
            x0 -= g;
    }
    else
        x0 -= 2 * g;
    // At least one accidental's width is kept, so a key without accidentals can still be hit: with
    // g = 10, three accidentals give 30 pixels and none gives 10.
    return pt[0] >= x0 && pt[0] < x0 + g * std::max (m_pLine->m_maxKeyAccidentals, 1);
}

bool CBar::HitTestMeter (const TLayoutContext& lc, const int* pt, CStaff* staff, THitInfo& info)
{
    if (staff == nullptr || m_pLine == nullptr)
        return false;
    int x0 = 0, w = 0;
    // At the start of a system the staff's flag decides and the width is that of the laid-out
    // meter. Otherwise the measure's own flag decides, with a fixed width of 100 units.
    if (m_number == m_pLine->m_firstBar && (staff->m_flags & CStaff::kShowMeter) != 0)
    {
        x0 = m_pLine->GetMeterX (m_pLine->GetPage());
        w = staff->UnitsToScreen (m_pScore, GetMeterWidth (lc), 0);
    }
    else if ((m_flags & kShowMeter) != 0)
    {
        x0 = GetMeterX();
        w = staff->UnitsToScreen (m_pScore, 100, 0);
    }
    else
        return false;
    // Each stave of the staff has its own box, so a point between two staves misses. info.rect is
    // written only on a hit and covers the stave that was hit.
    for (int i = 0; i < staff->GetNumStaves(); ++i)
    {
        const int top = staff->GetTopLineY (GetPage(), i), bottom = staff->GetBottomLineY (GetPage(), i);
        if (pt[0] >= x0 && pt[0] < x0 + w && pt[1] >= top && pt[1] <= bottom)
        {
            info.rect = { x0, top, w, bottom - top };
            return true;
        }
    }
    return false;
}
