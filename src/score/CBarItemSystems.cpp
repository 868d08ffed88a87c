/*
 * Lets an item whose end lies in a later system be drawn, hit-tested and invalidated once for each
 * system it covers. Drawing, hit testing and update rectangles pass a small callback to one walk,
 * which calls it with the item's place on each system in turn. During later calls the score's own
 * measures carry shifted positions and another system pointer, so a callback must measure through
 * the place it is given. The walk puts the measures back before it returns.
 */
#include "score/CBarItem.h"
#include "score/BarItemSections.h"
#include <algorithm>
#include <vector>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

namespace
{
// The last measure an item starting in start (at's measure) reaches, kept inside the score and
// within 1024 measures.
int LastBarOf (const CBarItem& item, const CBar& start, const TItemPlace& at)
{
    // A measure without a score counts as the last one, so the result is then the start measure
    // itself.
    const int numBars = start.m_pScore != nullptr ? start.m_pScore->GetNumBars() : start.m_number + 1;
    // The end is relative to the start: from measure 10 with an end 5 measures on, in a score of
    // 12, the result is min (15, 11) = 11.
    const int n = std::clamp (item.GetEndBar (at), 0, 1024);
    return std::min (start.m_number + n, numBars - 1);
}

// Layout fields of one measure as they were before the walk, which both shifts from them and
// restores them.
struct TSavedBar
{
    CBar* bar;
    int32_t xPos;
    int32_t width;
    CLine* line;
};

} // namespace

// Line and page are read from the measure, not from the place: during the walk the start measure's
// system pointer names the system being visited.
TDrawContext InWalkedSystem (const TDrawContext& dc, const TItemPlace& at)
{
    TDrawContext c = dc;
    c.bar = at.bar;
    c.line = at.bar != nullptr ? at.bar->GetLine() : nullptr;
    c.page = c.line != nullptr ? c.line->GetPage() : nullptr;
    c.staff = at.staff;
    c.span = at.span;
    // a later system's section is never the dragged one
    c.dragging = dc.dragging && at.span == 0;
    return c;
}

// Each system's section is clipped to that system's staves, keeping the clip's height.
bool DrawSystemSection (CBarItem* item, const TItemPlace& at, void* context)
{
    const auto& section = *static_cast<const TSectionDraw*> (context);
    const TDrawContext dc = InWalkedSystem (*section.dc, at);
    if (dc.artist == nullptr || dc.line == nullptr)
        return false;
    // False means "go on" to the walk, so a section skipped here does not stop those on later
    // systems.
    if (section.page != nullptr && dc.page != section.page)
        return false;
    // While invisibles are shown, an item on a hidden staff or track still appears on screen, but
    // not in print.
    if (! item->IsVisible (at) && ! (dc.score != nullptr && dc.score->m_bShowInvisibles && ! dc.IsPrinting()))
        return false;
    int clip[4];
    dc.artist->GetClipRect (clip);
    const int left = std::max (clip[0], dc.line->GetStavesLeft());
    const int right = std::min (clip[0] + clip[2], dc.line->GetRight());
    dc.artist->PushState();
    // A clip from x 500 and staves ending at 400 would give a width of -100; it becomes 0 and
    // nothing shows.
    const int r[4] = { left, clip[1], std::max (0, right - left), clip[3] };
    dc.artist->ClipToRect (r);
    item->Draw (dc);
    dc.artist->PopState();
    return false;
}

bool CBarItem::IsVisible (const TItemPlace& at) const
{
    if (IsHidden() && ! (at.score != nullptr && at.score->m_bShowInvisibles))
        return false;
    const CLine* line = at.bar != nullptr ? at.bar->GetLine() : nullptr;
    if (line == nullptr)
        return true;
    const int number = IsOnTrackStaff() ? (at.trkBar != nullptr ? at.trkBar->m_track : 0) : line->GetFirstVisibleStaff();
    CStaff* staff = line->GetStaff (number);
    CTrack* track = line->GetTrack (number);
    // A missing staff hides the item, a missing track does not.
    return staff != nullptr && staff->IsVisibleFlag() && ! (track != nullptr && track->IsHiddenInScore());
}

bool CBarItem::SpansSystems (const TItemPlace& at) const
{
    const CBar* start = at.bar;
    if (start == nullptr || start->GetLine() == nullptr)
        return false;
    const CLine* line = start->GetLine();
    // A system starting at measure 8 with 4 measures ends at 11, so a last measure of 12 or more
    // spans.
    return LastBarOf (*this, *start, at) >= line->m_firstBar + line->GetNumBars (true);
}

bool CBarItem::ForEachSystem (const TItemPlace& at, bool (*callback) (CBarItem*, const TItemPlace&, void*), void* context)
{
    CBar* const start = at.bar;
    if (start == nullptr || start->m_pScore == nullptr || start->GetLine() == nullptr)
        return callback (this, at, context);
    CScore* const score = start->m_pScore;
    TItemPlace first = at;
    first.line = start->GetLine();
    first.page = start->GetPage();
    first.span = 0;
    // The first system is handled before any measure moves, in the real layout.
    bool result = callback (this, first, context);
    const int last = LastBarOf (*this, *start, at);
    CLine* s = start->GetLine();
    if (result || last < s->m_firstBar + s->GetNumBars (true))
        return result;

    std::vector<TSavedBar> saved;
    for (int b = start->m_number; b <= last; ++b)
        if (CBar* bar = score->GetBar (b))
            saved.push_back ({ bar, bar->m_xPos, bar->m_width, bar->GetLine() });

    // Page units: the measures are moved so that the start system's right end meets the next
    // system's first measure, as CBar::GetSpanX joins systems.
    int shift = 0;
    int span = 0;
    while (! result && s != nullptr && last >= s->m_firstBar + s->GetNumBars (true))
    {
        CLine* next = score->GetLine (s->m_number + 1);
        if (next == nullptr || next->GetFirstBar() == nullptr)
            break;
        ++span;
        // With a start system from 100 to 800 and a next first measure at 100, the first shift is
        // 700: a measure at 500 goes to -200.
        shift += s->m_xPos + s->m_width - next->GetFirstBar()->m_xPos;
        for (const TSavedBar& sb : saved)
        {
            // The saved measures are in ascending order, so the first one belonging to the visited
            // system ends the moving.
            if (sb.bar->m_number >= next->m_firstBar)
                break;
            sb.bar->m_xPos = sb.xPos - shift;
            sb.bar->m_pLine = next;
        }
        s = next;
        TItemPlace on = at;
        on.staff = s->GetStaff (at.trkBar != nullptr ? at.trkBar->m_track : 0);
        on.line = s;
        on.page = s->GetPage();
        on.span = span;
        // Leaves by break, not return, so that the restore below still runs.
        if (on.staff == nullptr)
            break;
        result = callback (this, on, context);
    }

    for (const TSavedBar& sb : saved)
    {
        sb.bar->m_xPos = sb.xPos;
        sb.bar->m_width = sb.width;
        sb.bar->m_pLine = sb.line;
    }
    return result;
}

void CBarItem::DrawAll (const TDrawContext& dc)
{
    const TItemPlace at = PlaceOf (dc);
    if (HasEndPoint() && SpansSystems (at))
    {
        TSectionDraw section { &dc, dc.page };
        ForEachSystem (at, DrawSystemSection, &section);
    }
    else
    {
        Draw (dc);
        // The drop marker of the item being dragged.
        if (dc.dragging && dc.drag != nullptr && dc.drag->at.m_pItem == this
            && (dc.drag->hit.part >= 0 || dc.drag->hit.part == -32767))
            DrawDragFeedback (dc, dc.drag->at, 0, dc.drag->at.m_point.y);
    }
}

CStaff* CBarItem::GetItemStaff (const CLine& line, int track) const
{
    const int number = IsOnTrackStaff() ? track : line.GetFirstVisibleStaff();
    if (CStaff* staff = line.GetStaff (number))
        return staff;
    // Falls back to the track's own staff when the system has no staff under the first visible
    // number; the result can still be null.
    return line.GetStaff (track);
}

bool CBarItem::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    hit.part = 0;
    const TRect r = GetRect (at);
    // Right and bottom edges are outside: x 10 with width 5 hits 10 to 14, and an empty rectangle
    // is never hit.
    return pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h;
}

void CBarItem::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    const TRect r = GetRect (at);
    start = { r.x, r.y };
    end = { r.x + r.w, r.y + r.h };
}

bool CBarItem::PtInItem (const TItemPlace& place, TPoint pt, THitInfo& hit)
{
    if (! IsVisible (place) && ! IsSelected())
        return false;
    // An end left past the score's last measure (measures deleted under it) is cut back for
    // good the first time the item is hit-tested.
    CBar* const bar = place.bar;
    if (bar != nullptr && bar->m_pScore != nullptr && GetEndBar (place) > 0)
    {
        const int last = bar->m_pScore->GetNumBars() - 1;
        // With 8 measures, an item at measure 6 reaching 4 further gets an end of 1. This changes
        // the record, and must come before the span test that reads the end.
        if (bar->m_number + GetEndBar (place) > last)
            SetEnd (last - bar->m_number, 1023, bar->m_number);
    }
    if (! SpansSystems (place))
        return HitTest (place, pt, hit);
    // bar cannot be null here, since SpansSystems answers false without a measure.
    if (bar->m_pScore != nullptr && bar->m_pScore->IsScrollMode())
        return false;
    struct TAt
    {
        TPoint pt;
        // Held by reference so that the part found on the system that was hit reaches the caller.
        THitInfo& hit;
    } at { pt, hit };
    return ForEachSystem (place, [] (CBarItem* item, const TItemPlace& on, void* context) {
        auto& a = *static_cast<TAt*> (context);
        return item->HitTest (on, a.pt, a.hit);
    }, &at);
}

void CBarItem::AddUpdateRect (const TItemPlace& place)
{
    if (GetEndBar (place) > 0 && place.bar != nullptr)
        ForEachSystem (place, [] (CBarItem* item, const TItemPlace& on, void*) {
            // The base version is named explicitly; a virtual call would come back to this method
            // and recurse without end.
            item->CScoreItem::AddUpdateRect (on);
            return false;
        }, nullptr);
    else
        CScoreItem::AddUpdateRect (place);
}
