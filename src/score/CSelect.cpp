/*
 * Tracks what is selected in a score and drives selecting by click, band, measure or track. The
 * flags sit on the items and track bars; m_start and m_end hold a box around them, and the score's
 * FlaggedBars notes which measures may carry a flag. SelectItem widens the box and marks the
 * measure before flagging an item, CountSelection tallies inside the box, and Recount rebuilds the
 * box from the flagged measures. DeselectAll walks those measures too, so whatever sets a flag
 * must also mark its measure. Mouse input enters at SelectArea, which passes on to ExtendSelection
 * or SelectInRect.
 */
#include "score/CSelect.h"
#include <algorithm>
#include <cstring>
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CDocumentHost.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "app/Flags.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "drawing/CArtist.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "score/TRecordChain.h"

namespace
{
int PageOf (CTrkBar* tb)
{
    CScore* s = tb->m_pScore;
    return s != nullptr ? s->GetPageOfBar (tb->m_number) : 0;
}

// The live bar-level items of a measure.
template <typename F>
void ForEachBarItem (CBar* bar, F&& f)
{
    // A measure may have no item list. The walk ends at the item whose status is EOB_OBJ, which f
    // doesn't get to see.
    if (bar == nullptr || bar->m_pItems == nullptr)
        return;
    for (CBarItem* it = bar->m_pItems->First(); it != nullptr && it->m_status != EOB_OBJ; it = it->NextItem())
        if (! it->IsDeleted())
            f (it);
}

template <typename F>
void ForEachTrkBarItem (CTrkBar* tb, F&& f)
{
    // A missing track bar counts as empty, which lets callers pass on GetTrkBar's result
    // unchecked. The 0 below sets no type filter.
    if (tb == nullptr)
        return;
    CScoreItem* it = nullptr;
    while (tb->GetNextItem (it, 0))
        f (static_cast<CBarItem*> (it));
}

} // namespace

CSelect::CSelect() { ResetRange(); }

void CSelect::Init (CScore* score)
{
    // Switching to another score just forgets the old range and counts; flags on the former
    // score's items aren't touched.
    m_pScore = score;
    ClearSelection();
}

void CSelect::ResetRange()
{
    const int32_t page = m_start.page; // kept: page-based selections lower it themselves
    // An empty range is inside out, start at kUnsetStart and end at -1, so the first item's min
    // and max replace both. Elsewhere, start.bar == kUnsetStart is the test for having no range.
    m_start = { page, kUnsetStart, kUnsetStart, kUnsetStart, kUnsetStart, kUnsetStart, kUnsetStart };
    m_end = { -1, -1, -1, -1, -1, -1, -1 };
}

void CSelect::ZeroCounts()
{
    m_numSelected = m_numNotes = m_numRawNotes = m_numTabNotes = m_numBeams = m_numFrames = m_numLyrics = 0;
}

void CSelect::ClearSelection()
{
    // Drops the bookkeeping but not the flags on items and staves; that takes DeselectAll. The
    // anchor is kept too, so Shift can still extend from it.
    ZeroCounts();
    m_numStaffBars = 0;
    m_rects.clear();
    m_dragRect = {};
    ResetRange();
    m_mode = 0;
}

void CSelect::AddRect (const TRect& r, int page)
{
    // Each page keeps one rectangle that grows to take in the new one, so x 10 width 20 joined
    // with x 50 width 10 gives x 10 width 50. Empty rectangles are ignored.
    if (r.w <= 0 || r.h <= 0)
        return;
    for (auto& e : m_rects)
        if (e.page == page)
        {
            // Replaced rather than joined, or the empty entry's corner would stretch the union.
            if (e.w <= 0 || e.h <= 0)
            {
                e = { page, r.x, r.y, r.w, r.h };
                return;
            }
            // The far edges have to be worked out before x and y move, since they depend on the
            // old corner.
            const int right = std::max (e.x + e.w, r.x + r.w), bottom = std::max (e.y + e.h, r.y + r.h);
            e.x = std::min (e.x, r.x);
            e.y = std::min (e.y, r.y);
            e.w = right - e.x;
            e.h = bottom - e.y;
            return;
        }
    m_rects.push_back ({ page, r.x, r.y, r.w, r.h });
}

void CSelect::RedrawRects()
{
    // The band ends here, while m_rects itself stays filled until ClearSelection.
    m_dragRect.w = m_dragRect.h = 0;
    DocumentHost().RepaintRects (m_rects.data(), (int) m_rects.size());
}

namespace
{
// Takes the range's corners out to an item of track t, staff s in measure `bar` (number b).
void WidenRange (TSelPos& start, TSelPos& end, const CScoreItem* item, int t, int s, CBar* bar, int b)
{
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    const int lineNo = line != nullptr ? line->m_number : 0;
    CPage* page = line != nullptr ? line->GetPage() : nullptr;
    const int pageNo = page != nullptr ? page->m_number : 0;
    // staffRow goes with the corner's track, so it is compared before that track changes. With the
    // corner at track 2 row 1, an item at track 1 row 3 moves the row to 3, though 3 is larger.
    if (t < start.track || (t == start.track && s < start.staffRow))
        start.staffRow = s;
    start.track = std::min (start.track, t);
    if (t > end.track || (t == end.track && s > end.staffRow))
        end.staffRow = s;
    end.track = std::max (end.track, t);
    start.page = std::min (start.page, pageNo);
    start.line = std::min (start.line, lineNo);
    end.page = std::max (end.page, pageNo);
    end.line = std::max (end.line, lineNo);
    // Slot and clock count within one measure. When the corner moves to an earlier measure the old
    // values mean nothing there, so they are reset and taken from the item further down.
    if (b < start.bar)
    {
        start.bar = b;
        start.clock = start.slot = CSelect::kUnsetStart;
    }
    if (b > end.bar)
    {
        end.bar = b;
        end.clock = end.slot = -32767;
    }
    if (b == start.bar)
    {
        start.slot = std::min (start.slot, item->GetSlot());
        start.clock = std::min (start.clock, item->GetClock());
    }
    if (b == end.bar)
    {
        end.slot = std::max (end.slot, item->GetSlot());
        end.clock = std::max (end.clock, item->GetClock());
    }
}
} // namespace

void CSelect::Widen (CScoreItem* item, CTrkBar* trkBar)
{
    // An item that isn't attached to a bar is entered under staff 0.
    const int s = item->IsBarAttached() ? static_cast<CBarItem*> (item)->GetStaff() : 0;
    const int b = trkBar->m_number;
    if (m_pScore != nullptr)
        m_pScore->FlaggedBars().Add (b);
    WidenRange (m_start, m_end, item, trkBar->m_track, s, m_pScore != nullptr ? m_pScore->GetBar (b) : nullptr, b);
}

void CSelect::FlaggedSpan (int& from, int& to) const
{
    // 0 to -1 makes the callers' loops run zero times when there is no score.
    from = 0;
    to = -1;
    if (m_pScore != nullptr)
        m_pScore->FlaggedBars().Span (m_pScore->GetNumBars(), from, to);
}

void CSelect::SelectItem (CScoreItem* item, int part, CTrkBar* trkBar)
{
    if (item == nullptr)
        return;
    // This widens without counting or repainting, so callers handling many items can do both once
    // at the end. With no track bar the item is still flagged, but the range stays as it is.
    if (trkBar != nullptr)
        Widen (item, trkBar);
    item->SelectPart (part);
}

void CSelect::AddItem (CScoreItem* item, int part, CTrkBar* trkBar, CArtist* repaintWith)
{
    if (item == nullptr)
        return;
    if (trkBar != nullptr)
    {
        SelectItem (item, part, trkBar);
        if (repaintWith != nullptr)
            AddRect (item->GetRect (PlaceOf (ChainOf (*trkBar), repaintWith)), PageOf (trkBar));
    }
    else
    {
        SelectItem (item, part, nullptr);
        if (repaintWith != nullptr && m_pScore != nullptr)
            AddRect (item->GetRect (m_pScore->PageItemPlace (repaintWith)), m_pScore->GetCursor().m_page); // a text or page item
    }
    // Each call recounts the whole range, which matters when adding items in a loop.
    CountSelection();
}

void CSelect::AddBarItem (CScoreItem* item, int part, CBar* bar)
{
    if (item == nullptr)
        return;
    if (bar != nullptr)
    {
        if (m_pScore != nullptr)
            m_pScore->FlaggedBars().Add (bar->m_number);
        // An item of the measure belongs to no track, so it is entered under track 0, staff 0.
        WidenRange (m_start, m_end, item, 0, 0, bar, bar->m_number);
    }
    item->SelectPart (part);
    CountSelection();
}

void CSelect::RemoveItem (CScoreItem* item, int part, CTrkBar* trkBar, CArtist* repaintWith)
{
    if (item == nullptr)
        return;
    // Range and counts stay as they were, so they may be too large until Recount runs.
    item->DeSelectPart (part);
    if (repaintWith != nullptr && trkBar != nullptr)
        AddRect (item->GetRect (PlaceOf (ChainOf (*trkBar), repaintWith)), PageOf (trkBar));
}

void CSelect::SelectTrkBar (int track, int staff, int bar)
{
    CScore* s = m_pScore;
    CTrkBar* tb = s != nullptr ? s->GetTrkBar (track, bar) : nullptr;
    if (tb == nullptr)
        return;
    AddRect (tb->GetRect(), PageOf (tb));
    // The measure is marked even if no item in it qualifies, since the staff flag alone must be
    // found again by DeselectAll.
    s->FlaggedBars().Add (bar);
    tb->SetStaffSelected (staff, true);
    ForEachTrkBarItem (tb, [&] (CBarItem* it)
    {
        if (s->IsActiveVoice (it->GetVoice()) && it->IsSelectable() && (staff == kAllParts || it->GetStaff() == staff))
            SelectItem (it, kAllParts, tb);
    });
    CountSelection();
}

void CSelect::SelectTracks (int firstTrack, int firstStaff, int lastTrack, int lastStaff, bool bExtend)
{
    CScore* s = m_pScore;
    if (s == nullptr || s->IsEmpty())
        return;
    m_start.page = m_start.line = m_start.bar = 0;
    m_end.page = s->IsScrollMode() ? 0 : s->GetPageCount() - 1;
    m_end.line = s->IsScrollMode() ? 0 : s->GetLineCount() - 1;
    m_end.bar = s->GetNumBars() - 1;
    // whole measures: the corners' clocks and slots span them
    m_start.clock = m_start.slot = -32767;
    // Here kUnsetStart serves as the upper limit, as it does for the open end in SelectSpan.
    m_end.clock = m_end.slot = kUnsetStart;
    const int lower = std::max (firstTrack, 0), upper = std::min (lastTrack, s->GetNumTracks() - 1);
    if (bExtend)
    {
        m_start.track = std::min (m_start.track, lower);
        m_end.track = std::max (m_end.track, upper);
    }
    else
    {
        m_start.track = lower;
        m_end.track = upper;
    }
    // With firstStaff above lastStaff no staff or item is flagged, while the range, the counting
    // and the repaint still happen.
    if (firstStaff <= lastStaff)
        s->FlaggedBars().Add (0, s->GetNumBars() - 1);
    if (firstStaff <= lastStaff)
        for (int t = lower; t <= upper; ++t)
            for (int b = 0; b < s->GetNumBars(); ++b)
            {
                CTrkBar* tb = s->GetTrkBar (t, b);
                ForEachTrkBarItem (tb, [&] (CBarItem* it)
                {
                    const int st = it->GetStaff();
                    if (s->IsActiveVoice (it->GetVoice()) && st >= firstStaff && st <= lastStaff
                        && (it->IsData() || it->IsSelectable()))
                        it->SelectPart (kAllParts);
                });
                for (int st = firstStaff; st <= lastStaff; ++st)
                    tb->SetStaffSelected (st, true);
            }
    for (int p = 0; p < s->GetPageCount(); ++p)
        AddRect ({ 0, 0, s->GetScreenPageWidth(), s->GetScreenPageHeight() }, p);
    CountSelection();
    DocumentHost().Repaint (*s, true);
}

void CSelect::SelectSpan (int firstTrack, int bar1, int clock1, int lastTrack, int bar2, int clock2)
{
    CScore* s = m_pScore;
    if (s == nullptr)
        return;
    const int page = s->GetCursor().m_page;
    m_start.page = std::max (0, std::min (m_start.page, page));
    m_end.page = std::max (m_end.page, page);
    for (int t = std::max (0, firstTrack); t <= std::min (lastTrack, s->GetNumTracks() - 1); ++t)
        for (int b = std::max (0, bar1); b <= bar2 && b < s->GetNumBars(); ++b)
        {
            // Measures between the ends are taken whole. From measure 2 clock 480 to measure 4
            // clock 240 takes 480 onwards in 2, the whole of 3 and clocks below 240 in 4.
            const int from = b == bar1 ? clock1 : -32767;
            const int to = b == bar2 ? clock2 : kUnsetStart;
            CTrkBar* tb = s->GetTrkBar (t, b);
            ForEachTrkBarItem (tb, [&] (CBarItem* it)
            {
                // clock2 itself is left out. Items already selected are passed over, which saves a
                // recount for each.
                if (! it->IsSelected() && s->IsActiveVoice (it->GetVoice()) && it->IsSelectable()
                    && it->GetClock() >= from && it->GetClock() < to)
                    AddItem (it, kAllParts, tb, nullptr);
            });
        }
    RedrawRects();
}

bool CSelect::DeselectAny (CArtist* repaintWith)
{
    // The counts may be out of date, so they are rebuilt from the flags before asking; after
    // DeselectAll the answer would be lost.
    Recount();
    const bool any = ! IsEmpty();
    DeselectAll (repaintWith);
    return any;
}

bool CSelect::DeselectAll (CArtist* repaintWith)
{
    CScore* s = m_pScore;
    // Without measures, or in page view without lines, there is nothing to walk: the record is
    // dropped and true returned. The normal path returns false.
    if (s == nullptr || s->GetNumBars() == 0 || (! s->IsScrollMode() && s->GetLineCount() == 0))
    {
        ClearSelection();
        return true;
    }
    s->DeselectPageItems (repaintWith); // their areas are repainted with the rest
    // every flag of the measures that may hold one: selections made item by item leave no
    // range to go by
    int from, to;
    FlaggedSpan (from, to);
    for (int b = from; b <= to; ++b)
    {
        for (int t = 0; t < s->GetNumTracks(); ++t)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            tb->SetStaffSelected (kAllParts, false);
            ForEachTrkBarItem (tb, [] (CBarItem* it) { it->DeSelect(); });
        }
        ForEachBarItem (s->GetBar (b), [] (CBarItem* it) { it->DeSelect(); });
    }
    // Cleared after the loop, which takes its span from this record.
    s->FlaggedBars().Clear();
    // The repaint comes first, as ClearSelection empties the list of areas.
    RedrawRects();
    ClearSelection();
    return false;
}

void CSelect::CountItem (CScoreItem* item, CTrkBar* trkBar)
{
    // An item counts once in the total and at most once by kind. Rests count with the notes; notes
    // on tablature tracks go to m_numTabNotes instead.
    ++m_numSelected;
    const int status = item->GetStatus();
    if (status == RAWNOTE_OBJ)
        ++m_numRawNotes;
    else if (status == NOTE_OBJ)
    {
        CTrack* track = trkBar != nullptr && m_pScore != nullptr ? m_pScore->GetTrack (trkBar->m_track) : nullptr;
        if (track != nullptr && track->m_trackType == CTrack::kTablature)
            ++m_numTabNotes;
        else
            ++m_numNotes;
    }
    else if (status == REST_OBJ)
        ++m_numNotes;
    else if (status == GUITARFRAME_OBJ)
        ++m_numFrames;
    else if (status == BEAM_OBJ)
        ++m_numBeams;
    else if (status == LYRIC_OBJ)
        ++m_numLyrics;
}

// Counts the page items, which lie outside the range, then what is selected inside it. Returns the
// last selected track item, going track by track, or null; page and measure items add to the total
// but aren't returned.
CScoreItem* CSelect::CountSelection()
{
    ZeroCounts();
    CScore* s = m_pScore;
    if (s == nullptr)
        return nullptr;
    for (int i = 0; i < s->GetNumPageItems(); ++i)
        if (CScoreItem* it = s->GetPageItem (i); it != nullptr && ! it->IsDeleted() && it->IsSelected())
            ++m_numSelected;
    // Also catches the unset range, whose start is kUnsetStart; the page items have been counted
    // by then.
    if (m_start.bar >= s->GetNumBars())
        return nullptr;
    // The range is cut to the score in place, so one left over from a longer score stays shortened
    // after this call.
    m_start.bar = std::max (0, m_start.bar);
    m_start.track = std::max (0, m_start.track);
    m_end.bar = std::min (m_end.bar, s->GetNumBars() - 1);
    m_end.track = std::min (m_end.track, s->GetNumTracks() - 1);
    CScoreItem* last = nullptr;
    for (int t = m_start.track; t <= m_end.track; ++t)
        for (int b = m_start.bar; b <= m_end.bar; ++b)
        {
            // Measure items are shared by the tracks and would otherwise be counted once for each.
            if (t == m_start.track)
                ForEachBarItem (s->GetBar (b), [&] (CBarItem* it)
                {
                    if (it->IsSelected())
                        ++m_numSelected;
                });
            CTrkBar* tb = s->GetTrkBar (t, b);
            ForEachTrkBarItem (tb, [&] (CBarItem* it)
            {
                if (! it->IsSelected())
                    return;
                CountItem (it, tb);
                last = it;
            });
        }
    return last;
}

void CSelect::Recount()
{
    CScore* s = m_pScore;
    ZeroCounts();
    if (s == nullptr)
        return;
    const int32_t page = m_start.page;
    // The range is rebuilt from nothing, so it can shrink as well as grow, which Widen alone can't
    // do.
    ResetRange();
    int from, to;
    FlaggedSpan (from, to);
    for (int b = from; b <= to; ++b)
    {
        for (int t = 0; t < s->GetNumTracks(); ++t)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            ForEachTrkBarItem (tb, [&] (CBarItem* it)
            {
                if (it->IsSelected())
                    Widen (it, tb);
            });
        }
        ForEachBarItem (s->GetBar (b), [&] (CBarItem* it)
        {
            if (it->IsSelected())
            {
                // Entered under track 0, as in AddBarItem, since CountSelection meets measure
                // items on the first track of the range.
                m_start.track = std::min (m_start.track, 0);
                m_end.track = std::max (m_end.track, 0);
                m_start.bar = std::min (m_start.bar, b);
                m_end.bar = std::max (m_end.bar, b);
            }
        });
    }
    if (m_start.bar == kUnsetStart)
        m_start.page = page;
    CountSelection();
}

bool CSelect::CountForCommand (bool bNotes)
{
    // For notes, m_numNotes decides: rests qualify, raw and tablature notes don't.
    const auto found = [this, bNotes] { return bNotes ? m_numNotes > 0 : m_numSelected > 0; };
    if (m_start.bar != kUnsetStart && m_end.bar >= 0)
    {
        // The quick way is to count in the known range; the flagged measures are searched when
        // that finds nothing.
        CountSelection();
        if (found())
            return true;
    }
    // items selected one by one, without the range
    Recount();
    return found();
}

int CSelect::CountSelectedTrkBars() const
{
    // This counts track bars whose staves are flagged, not items: two tracks flagged over three
    // measures give 6.
    int n = 0, from, to;
    FlaggedSpan (from, to);
    if (m_pScore != nullptr)
        for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
            for (int b = from; b <= to; ++b)
                n += m_pScore->GetTrkBar (t, b)->IsStaffSelected (kAllParts) ? 1 : 0;
    return n;
}

int CSelect::CountSelectedTracks() const
{
    int n = 0;
    if (m_pScore != nullptr)
        for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
            n += HasSelectionInTrack (t, true) ? 1 : 0;
    return n;
}

bool CSelect::HasSelectionInTrack (int track, bool bAnyBar) const
{
    if (m_pScore == nullptr)
        return false;
    int from, to;
    FlaggedSpan (from, to);
    // Without bAnyBar, measure 0 alone is looked at; if the flagged span begins later, the loop
    // doesn't run.
    if (! bAnyBar)
        to = std::min (to, 0);
    for (int b = from; b <= to; ++b)
        if (CTrkBar* tb = m_pScore->GetTrkBar (track, b); tb != nullptr && tb->IsStaffSelected (kAllParts))
            return true;
    return false;
}

bool CSelect::GetSelectedBarRange (int* first, int* last) const
{
    // Goes by the item flags, not by the stored range. Gaps are covered: selected items in
    // measures 2 and 5 give 2 to 5. With none selected, both ends are -1.
    int lo = -1, hi = -1, from, to;
    FlaggedSpan (from, to);
    CScore* s = m_pScore;
    if (s != nullptr)
        for (int b = from; b <= to; ++b)
        {
            bool any = false;
            for (int t = 0; t < s->GetNumTracks() && ! any; ++t)
                ForEachTrkBarItem (s->GetTrkBar (t, b), [&] (CBarItem* it) { any = any || it->IsSelected(); });
            ForEachBarItem (s->GetBar (b), [&] (CBarItem* it) { any = any || it->IsSelected(); });
            if (any)
            {
                if (lo < 0)
                    lo = b;
                hi = b;
            }
        }
    if (first != nullptr)
        *first = lo;
    if (last != nullptr)
        *last = hi;
    return lo >= 0;
}

bool CSelect::GetSelectedArea (int& t1, int& b1, int& t2, int& b2) const
{
    // Goes by the staff flags, unlike GetSelectedBarRange, and gives the box around them. When the
    // result is false the outputs still hold these starting values.
    t1 = b1 = kUnsetStart;
    t2 = b2 = -1;
    int from, to;
    FlaggedSpan (from, to);
    if (m_pScore != nullptr)
        for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
            for (int b = from; b <= to; ++b)
                if (m_pScore->GetTrkBar (t, b)->IsStaffSelected (kAllParts))
                {
                    t1 = std::min (t1, t);
                    t2 = std::max (t2, t);
                    b1 = std::min (b1, b);
                    b2 = std::max (b2, b);
                }
    return t2 >= 0;
}

bool CSelect::GetBarRange (int& first, int& last) const
{
    // Hands out the stored range as it is, so the counts must be up to date. The outputs are set
    // even when the result is false.
    first = m_start.bar;
    last = m_end.bar;
    return m_start.bar != kUnsetStart && m_numSelected > 0;
}

bool CSelect::GetTrackRange (int& first, int& last) const
{
    first = m_start.track;
    last = m_end.track;
    return m_start.track != kUnsetStart;
}

CScoreItem* CSelect::GetFirstSelectedItem (CTrkBar** pTrkBar)
{
    CScore* s = m_pScore;
    if (s == nullptr || m_start.bar == kUnsetStart)
        return nullptr;
    // Measures come before tracks, so the earliest measure wins: an item in measure 1 of track 3
    // is found before one in measure 2 of track 0. pTrkBar is left alone when nothing is found.
    for (int b = std::max (0, m_start.bar); b <= std::min (m_end.bar, s->GetNumBars() - 1); ++b)
        for (int t = std::max (0, m_start.track); t <= std::min (m_end.track, s->GetNumTracks() - 1); ++t)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            CScoreItem* it = nullptr;
            while (tb != nullptr && tb->GetNextItem (it, 0))
                if (it->HasSelection())
                {
                    if (pTrkBar != nullptr)
                        *pTrkBar = tb;
                    return it;
                }
        }
    return nullptr;
}

CScoreItem* CSelect::GetFirstSelectedNote (bool bRaw, CTrkBar** pTrkBar)
{
    CScore* s = m_pScore;
    if (s == nullptr || m_start.bar == kUnsetStart)
        return nullptr;
    // Same walk as GetFirstSelectedItem, but asking GetNextItem for one type. A rest isn't what is
    // asked for here, although m_numNotes counts it.
    const int want = bRaw ? RAWNOTE_OBJ : NOTE_OBJ;
    for (int b = std::max (0, m_start.bar); b <= std::min (m_end.bar, s->GetNumBars() - 1); ++b)
        for (int t = std::max (0, m_start.track); t <= std::min (m_end.track, s->GetNumTracks() - 1); ++t)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            CScoreItem* it = nullptr;
            while (tb != nullptr && tb->GetNextItem (it, want))
                if (it->HasSelection())
                {
                    if (pTrkBar != nullptr)
                        *pTrkBar = tb;
                    return it;
                }
        }
    return nullptr;
}

namespace
{
bool Meets (const TRect& a, const TRect& b)
{
    // The comparisons are strict, so rectangles that just share an edge don't meet. The area test
    // is on a alone: a flat band b still meets what it crosses.
    return a.w > 0 && a.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
} // namespace

void CSelect::SelectArea (const TItemPlace& like, TPoint pt, const TRect& band, int clicks)
{
    CScore* s = m_pScore;
    if (s == nullptr || s->IsEmpty())
        return;
    const bool shift = gFlags[kFlagShift] != 0, command = gFlags[kFlagCommand] != 0;
    // Either side above zero makes it a band, so a perfectly straight drag isn't taken for a
    // click.
    const bool click = band.w <= 0 && band.h <= 0;
    const TScoreCursor& c = s->GetCursor();
    m_dragRect = band;
    // a click in the name area left of the staff: a double click takes the staff row through the
    // score (a band begun there still selects what it meets)
    const CStaff* staff = c.m_pLine != nullptr ? c.m_pLine->GetStaff (c.m_track) : nullptr;
    const CPage* page = c.m_pLine != nullptr ? c.m_pLine->GetPage() : nullptr;
    if (click && staff != nullptr && page != nullptr && pt.x < staff->GetLeft (page))
    {
        if (clicks == 2)
            SelectTracks (c.m_track, c.m_staffRow, c.m_track, c.m_staffRow, shift);
        m_mode = 0;
        return;
    }
    if (shift && click)
        ExtendSelection (clicks == 2 ? c.m_track : -1, clicks == 2 ? c.m_bar : -1, false, clicks);
    else if (! shift && click && clicks == 2 && ! command)
    {
        // A plain double click starts over with the measure under the cursor: the items come from
        // ExtendSelection, the flag for the cursor's staff from the lines below.
        DeselectAll (nullptr);
        ExtendSelection (-1, -1, false, clicks);
        if (CTrkBar* tb = s->GetTrkBar (c.m_track, c.m_bar))
        {
            AddRect (tb->GetRect(), PageOf (tb));
            s->FlaggedBars().Add (c.m_bar);
            tb->SetStaffSelected (c.m_staffRow, true);
        }
    }
    else if (! click)
        SelectInRect (like);
    m_mode = 0;
    // an anchor is kept while Shift extends a selection
    if (! (shift && (m_numSelected > 0 || CountSelectedTrkBars() > 0)))
    {
        // Moved after a click without Shift, so later Shift clicks measure from here. After a
        // double click it stands at clock 0, the start of the measure.
        m_anchor = s->GetCursor();
        if (clicks == 2)
            m_anchor.m_clock = 0;
    }
    CountSelection();
    RedrawRects();
}

void CSelect::ExtendSelection (int track, int bar, bool bForce, int clicks)
{
    CScore* s = m_pScore;
    if (s == nullptr || s->IsEmpty())
        return;
    const bool shift = gFlags[kFlagShift] != 0, command = gFlags[kFlagCommand] != 0;
    const TScoreCursor& c = s->GetCursor();
    const int lastBar = s->GetNumBars() - 1;
    auto barClocks = [s, lastBar] (int b) {
        const CBar* m = s->GetBar (juce::jlimit (0, lastBar, b));
        return m != nullptr ? m->GetBarClocks() : 0;
    };
    // a and b are the two ends of the new selection. They refer to members, so they outlast the
    // call.
    TExtendEnd& a = m_extendA;
    TExtendEnd& b = m_extendB;
    const TExtendEnd cursor { (int) c.m_track, (int) c.m_staffRow, (int) c.m_bar, (int) c.m_clock };
    bool wholeBars = false, keep = false;
    if (shift)
    {
        // An anchor point of 0, 0 counts as not set, and there is nothing to extend from unless
        // the caller forces it.
        if (! bForce && m_anchor.m_point.x == 0 && m_anchor.m_point.y == 0)
            return;
        TExtendEnd anchor { (int) m_anchor.m_track, (int) m_anchor.m_staffRow, (int) m_anchor.m_bar, (int) m_anchor.m_clock };
        // Measure and clock decide which end comes first; on the same clock the cursor counts as
        // after.
        const bool after = cursor.bar > anchor.bar || (cursor.bar == anchor.bar && cursor.clock >= anchor.clock);
        if (clicks == 2)
        {
            a = anchor;
            b = cursor;
            if (! after)
                a.clock = 0;
            b.clock = barClocks (c.m_bar);
            if (track != -1 && bar != -1)
            {
                b.track = track;
                b.bar = bar;
            }
            if (a.bar > b.bar)
                std::swap (a.bar, b.bar);
            wholeBars = keep = true;
        }
        else
        {
            // a staff-selected anchor measure counts whole
            const CTrkBar* atb = s->GetTrkBar (anchor.track, anchor.bar);
            const bool whole = atb != nullptr && atb->IsStaffSelected (anchor.staffRow);
            const CBar* am = s->GetBar (juce::jlimit (0, lastBar, anchor.bar));
            if (after)
            {
                a = anchor;
                b = cursor;
                if (whole)
                    a.clock = 0;
            }
            else
            {
                a = cursor;
                b = anchor;
                if (whole && am != nullptr)
                    b.clock = am->GetTotalClocks();
            }
        }
        // Tracks are ordered apart from time. From track 3 measure 1 to track 1 measure 4 the
        // result is tracks 1 to 3, measures 1 to 4.
        if (a.track > b.track)
            std::swap (a.track, b.track), std::swap (a.staffRow, b.staffRow);
        else if (a.track == b.track && a.staffRow > b.staffRow)
            std::swap (a.staffRow, b.staffRow);
    }
    else if (clicks == 2)
    {
        a = b = cursor;
        a.clock = 0;
        b.clock = barClocks (c.m_bar);
        wholeBars = true;
    }
    else if (clicks >= 3)
    {
        if (c.m_pLine != nullptr)
        {
            // Three clicks take the measures of the line: a line starting at 8 with 4 measures
            // gives 8 to 11.
            a.bar = c.m_pLine->m_firstBar;
            b.bar = c.m_pLine->m_firstBar + c.m_pLine->GetNumBars (true) - 1;
        }
    }
    else if (c.m_pItem != nullptr && c.m_pItem->IsBarAttached() && ! c.m_pItem->IsPageAttached())
    {
        // A plain click on an attached item flags that item and is done, ahead of the clearing and
        // the walk below.
        AddItem (c.m_pItem, kAllParts, s->GetTrkBar (c.m_track, c.m_bar), nullptr);
        CountSelection();
        return;
    }
    else if (c.m_pItem == nullptr)
        a.bar = b.bar = c.m_bar;

    // This drops just the range and counts; the flags are taken off one by one in the walk below.
    if (! keep && ! command)
        ClearSelection();
    a.bar = juce::jlimit (0, lastBar, a.bar);
    b.bar = juce::jlimit (0, lastBar, b.bar);
    // Orders staves by track, then by row. Going from track 1 row 1 to track 2 row 0 covers rows 1
    // to 3 of track 1 and row 0 of track 2.
    auto before = [] (int t1, int s1, int t2, int s2) { return t1 < t2 || (t1 == t2 && s1 < s2); };
    if (wholeBars)
        for (int m = a.bar; m <= b.bar; ++m)
            ForEachBarItem (s->GetBar (m), [&] (CBarItem* it) {
                if (it->IsSelectable() && (it->IsText() || it->IsSystemText() || it->IsExpression() || it->IsTempo()))
                    AddBarItem (it, kAllParts, s->GetBar (m));
            });
    // The walk covers the whole score, not just the new area, because flags outside it have to go
    // when Command isn't held.
    for (int t = 0; t < s->GetNumTracks(); ++t)
        for (int m = 0; m <= lastBar; ++m)
        {
            CTrkBar* tb = s->GetTrkBar (t, m);
            if (tb == nullptr)
                continue;
            const bool inside = t >= a.track && t <= b.track && m >= a.bar && m <= b.bar;
            if (wholeBars && inside)
            {
                // A first measure entered after its start isn't flagged as a whole; later ones
                // are.
                if (a.clock == 0 || m != a.bar)
                    for (int st = 0; st <= 3; ++st)
                        if (! before (t, st, a.track, a.staffRow) && ! before (b.track, b.staffRow, t, st))
                        {
                            s->FlaggedBars().Add (m);
                            tb->SetStaffSelected (st, true);
                        }
                m_start.track = std::min (m_start.track, a.track);
                m_start.staffRow = std::min (m_start.staffRow, a.staffRow);
                m_start.bar = std::min (m_start.bar, a.bar);
                m_end.track = std::max (m_end.track, b.track);
                m_end.staffRow = std::max (m_end.staffRow, b.staffRow);
                m_end.bar = std::max (m_end.bar, b.bar);
                AddRect (tb->GetRect(), PageOf (tb));
            }
            else if (! command && (tb->IsStaffSelected (0) || tb->IsStaffSelected (1) || tb->IsStaffSelected (2) || tb->IsStaffSelected (3)))
            {
                for (int st = 0; st <= 3; ++st)
                    tb->SetStaffSelected (st, false);
                AddRect (tb->GetRect(), PageOf (tb));
            }
            bool changed = false;
            ForEachTrkBarItem (tb, [&] (CBarItem* it) {
                const int st = it->GetStaff();
                const int clock = it->GetClock();
                const bool inStaves = ! before (t, st, a.track, a.staffRow) && ! before (b.track, b.staffRow, t, st);
                const bool afterA = m > a.bar || (m == a.bar && clock >= a.clock);
                // The end is open: with b at clock 480 and the cursor at slot 5, an item at 480 in
                // slot 4 is taken and one in slot 5 isn't.
                const bool beforeB = m < b.bar || (m == b.bar && (clock < b.clock || (clock == b.clock && it->GetSlot() < c.m_slot)));
                if (inStaves && afterA && beforeB && s->IsActiveVoice (it->GetVoice()) && it->IsSelectable())
                {
                    s->FlaggedBars().Add (m);
                    SelectItem (it, kAllParts, tb);
                    changed = true;
                }
                else if (! command && it->HasSelection())
                {
                    // With Command held, items outside the new area keep their flags.
                    it->DeSelectPart (kAllParts);
                    changed = true;
                }
            });
            if (changed)
                AddRect (tb->GetRect(), PageOf (tb));
        }
    s->SetCurrentClock (a.bar, a.clock);
    CountSelection();
}

void CSelect::SelectInRect (const TItemPlace& like)
{
    // There must be a score here; SelectArea checks that before calling.
    CScore* score = m_pScore;
    const TScoreCursor& c = score->GetCursor();
    CPage* page = score->GetPage (c.m_page);
    if (page == nullptr)
        return;
    const TRect& r = m_dragRect;
    const int numLines = score->IsScrollMode() ? 1 : page->m_numLines;
    for (int l = 0; l < numLines; ++l)
    {
        CLine* line = score->IsScrollMode() ? &score->m_scrollLine : score->GetLine (page->m_topLine + l);
        if (line == nullptr)
            break;
        for (int t = 0; t < score->GetNumTracks(); ++t)
            for (int b = 0; b < line->m_numBars; ++b)
            {
                CTrkBar* tb = score->GetTrkBar (t, line->m_firstBar + b);
                if (tb == nullptr)
                    continue;
                const TItemPlace at = PlaceOf (ChainOf (*tb), like);
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                {
                    auto* bi = static_cast<CBarItem*> (it);
                    if (! score->IsActiveVoice (bi->GetVoice()) || ! it->IsSelectable())
                        continue;
                    if (it->IsAnyNote())
                    {
                        int first = -1;
                        // Parts are tested one by one, so a band can take some parts of an item.
                        // Where parts 1 and 2 meet it, both are flagged, and the SelectItem call
                        // after the loop, with part 1, widens the range.
                        for (int part = 0; part < it->GetNumParts(); ++part)
                            if (Meets (it->GetExtraRect (at, part), r))
                            {
                                it->SelectPart (part);
                                if (first < 0)
                                    first = part;
                            }
                        if (first >= 0)
                            SelectItem (it, first, tb);
                    }
                    else if (it->IntersectsRect (at, r))
                        SelectItem (it, kAllParts, tb);
                    // Items selected before this band land here too, so their area is repainted as
                    // well.
                    if (it->IsSelected() || it->HasSelection())
                        AddRect (it->GetRect (at), c.m_page);
                }
            }
        // the measure's own texts, measured where they are drawn: on the first visible staff
        const int first = std::max (0, line->GetFirstVisibleStaff());
        for (int b = 0; b < line->m_numBars; ++b)
            if (CBar* bar = score->GetBar (line->m_firstBar + b))
            {
                CTrkBar* tb = score->GetTrkBar (first, bar->m_number);
                TItemPlace at = tb != nullptr ? PlaceOf (ChainOf (*tb), like) : like;
                at.bar = bar;
                at.line = line;
                at.staff = line->GetStaff (first);
                for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
                    if ((it->IsSystemText() || it->IsRehearsal()) && it->IntersectsRect (at, r))
                        AddItem (it, kAllParts, tb, nullptr);
            }
    }
    CountSelection();
    RedrawRects();
    // The cursor moves to the first track and measure of the range but keeps its clock.
    if (m_start.track != kUnsetStart && m_numSelected > 0)
        score->SetCurrent (m_start.track, m_start.staffRow, m_start.bar, score->GetCursor().m_clock);
}
