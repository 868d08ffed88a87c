// What lies under a point of a page: the nearest staff (FindStaffAt) and the four hit tests
// the page view asks in turn. Points are page-pane pixels.
#include "score/CScore.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemBuffer.h"
#include "score/ScoreTypes.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"

namespace
{
// Turns a point into the staff, item or page part under it. FindStaffAt runs first and fills a
// cursor with the nearest system, staff and measure; the four hit tests start from a copy of such
// a cursor and return it, refined, with a code that is 0 when nothing was hit. Within each test
// the first match wins, so the order of the checks decides between overlapping parts. Scroll mode
// replaces the page's systems by the single m_scrollLine. Rectangles include their left and top
// edges but not the right and bottom ones, so touching ones do not share a point.
bool InRect (TPoint p, const TRect& r) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }

// The system that holds the cursor's measure on a page walk: scroll mode has only its own.
CLine* PageLine (CScore* s, CPage* page, int i)
{
    if (s->IsScrollMode())
        return &s->m_scrollLine;
    return s->GetLine (page->m_topLine + i);
}

// The line 0-3 of a title text whose drawn rectangle holds pt; -1 between lines.
int FindTitleLineAt (const CScore& s, int kind, TPoint pt)
{
    // Checked here because kind indexes m_titleItems directly.
    if (kind < 0 || kind > 3)
        return -1;
    for (int i = 0; i < TTitleItem::kNumLines; ++i)
    {
        int32_t r[4]; // unaligned inside the packed record
        std::memcpy (r, s.m_titleItems[kind].lineRects[i], sizeof r);
        if (InRect (pt, TRect { r[0], r[1], r[2], r[3] }))
            return i;
    }
    return -1;
}

// A page hit test starts from the cursor and hit info it is given, with no part hit yet.
THitResult StartHit (const TScoreCursor& at, const THitInfo& info)
{
    THitResult r;
    r.at = at;
    r.info = info;
    r.info.part = -1;
    return r;
}

// The result of a page hit test, with its code.
THitResult Found (THitResult& r, int code)
{
    // Changes the caller's result and returns a copy of it, so a test can end in one statement.
    r.code = code;
    return r;
}

void FillTrack (CScore* s, TScoreCursor* hit, CLine* line, int track)
{
    // The track bar is looked up with hit->m_bar, so a caller that moves to another measure has to
    // set that first.
    hit->m_track = track;
    hit->m_pTrack = s->GetTrack (track);
    hit->m_pStaff = line->GetStaff (track);
    hit->m_pTrkBar = s->GetTrkBar (track, hit->m_bar);
}
} // namespace

// A staff without a track counts as shown if its own flag says so; a missing staff does not.
bool CScore::IsStaffShown (CLine* line, int i)
{
    CStaff* st = line->GetStaff (i);
    CTrack* tr = GetTrack (i);
    return st != nullptr && st->IsVisibleFlag() && (tr == nullptr || ! tr->IsHiddenInScore());
}

// Besides the point, the incoming page, line and voice matter: the page picks where to search, the
// line stands in when the page has no top line, and the voice goes into the stem direction and
// m_itemSV. An empty score leaves the cursor untouched.
void CScore::FindStaffAt (TPoint pt, TScoreCursor* hit)
{
    if (IsEmpty())
        return;
    // The inner max keeps the upper limit at 0 when there are no pages, since std::clamp needs
    // limits in order.
    const int pageIndex = m_bScrollMode ? 0 : std::clamp (hit->m_page, 0, std::max (0, GetPageCount() - 1));
    hit->m_page = pageIndex;
    hit->m_point = pt;
    CPage* page = m_bScrollMode ? &m_scrollPage : GetPage (pageIndex);
    if (page == nullptr)
        return;
    hit->m_pPage = page;
    // Pixels per page unit. If 1600 units cover 800 pixels this is 0.5, and a point 100 pixels
    // right of the margin lies at 200 units. A scale of 0 would divide by zero, hence the test
    // below.
    const float one = PageToScreen (1600.0f) / 1600.0f;
    hit->m_pagePos.x = one > 0.0f ? (int) std::lround ((float) (pt.x - GetScreenPageLeftMargin (pageIndex)) / one) : 0;
    hit->m_pagePos.y = page->ScreenYToPage (pt.y);
    if (page->m_isBlank != 0)
    {
        // A blank page has no systems to search, so the score's first staff stands in and the
        // remaining fields keep what the caller passed.
        CLine* first = m_bScrollMode ? &m_scrollLine : GetLine (0);
        hit->m_pStaff = first != nullptr ? first->GetStaff (0) : nullptr;
        hit->m_staffRow = 0;
        return;
    }
    const int top = page->m_topLine < 0 ? hit->m_line : page->m_topLine;
    // The first system and staff 0 are the answer if no staff below qualifies, for instance when
    // all are hidden.
    CLine* bestLine = m_bScrollMode ? &m_scrollLine : GetLine (top);
    if (bestLine == nullptr)
        return;
    int bestStaff = 0, bestRow = 0;
    const int pts[2] = { pt.x, pt.y };
    int best = 32767;
    bool done = false;
    const int numLines = m_bScrollMode ? 1 : page->m_numLines;
    for (int l = 0; l < numLines && ! done; ++l)
    {
        CLine* line = m_bScrollMode ? &m_scrollLine : GetLine (top + l);
        if (line == nullptr)
            break;
        const int left = line->GetLeft(), right = line->GetRight();
        // Horizontal distance to the system, 0 between its ends: with the left end at 50, a point
        // at 20 is 30 away.
        const int dx = pt.x < left ? left - pt.x : (pt.x > right ? pt.x - right : 0);
        for (int i = 0; i < line->m_numStaves && ! done; ++i)
        {
            if (! IsStaffShown (line, i))
                continue;
            CStaff* st = line->GetStaff (i);
            int row = 0, dist = 32767;
            // A point inside the staff has distance 0, which ends the whole search further down.
            if (st->HitTest (page, pts, &row))
                dist = 0;
            else
            {
                const int barNum = line->XToBarNumber (pts);
                if (CTrkBar* tb = GetTrkBar (i, barNum))
                {
                    // Ossias are reported as rows 3 and 5. A hit sets the result directly and
                    // skips the distance comparison, so it wins over a nearer staff found earlier.
                    for (int ossia : { 3, 5 })
                        if (InRect (pt, tb->GetOssiaRect (ossia)))
                        {
                            bestLine = line;
                            bestStaff = i;
                            bestRow = ossia;
                            done = true;
                            break;
                        }
                    if (done)
                        break;
                }
                CTrack* tr = GetTrack (i);
                if (tr != nullptr && tr->m_trackType == CTrack::kTablature)
                {
                    // A tablature staff is taken only from one space above its top line to half a
                    // space below its bottom line, and dx plays no part. Elsewhere it is passed
                    // over, so it is not chosen for being nearest.
                    const float space = st->GetSpaceSize (this, 0);
                    if ((float) st->GetTopLineY (page, 0) - space < (float) pt.y
                        && (float) pt.y < (float) st->GetBottomLineY (page, 0) + space / 2.0f)
                        dist = 0;
                    else
                        continue;
                }
                else
                {
                    // The nearest staff of the track gives the row, and its vertical distance
                    // joins dx: 30 across and 40 down make 50.
                    int dy = 32767;
                    for (int k = 0; k < st->GetNumStaves(); ++k)
                    {
                        const int d = std::abs (pt.y - st->GetStaffY (page, k));
                        if (d < dy)
                        {
                            dy = d;
                            row = k;
                        }
                    }
                    dist = (int16_t) std::sqrt ((double) dx * dx + (double) dy * dy);
                }
            }
            // Strictly less, so on equal distances the staff found first stays.
            if (dist < best)
            {
                bestLine = line;
                bestStaff = i;
                bestRow = row;
                best = dist;
                if (dist == 0)
                    done = true;
            }
        }
    }
    hit->m_pLine = bestLine;
    hit->m_pStaff = bestLine->GetStaff (bestStaff);
    hit->m_staffRow = bestRow;
    hit->m_pPage = page;
    hit->m_line = bestLine->m_number;
    hit->m_track = bestStaff;
    CStaff* st = hit->m_pStaff;
    hit->m_sPos = st != nullptr ? st->YToSPos (page, pt.y, bestRow) : 0;
    hit->m_pTrack = GetTrack (bestStaff);
    hit->m_vOffset = st != nullptr ? st->YToOffset (page, pt.y, bestRow) : 0;
    // Uses the voice the cursor came with; this search does not choose one.
    hit->m_stemDir = hit->m_pTrack != nullptr ? hit->m_pTrack->GetStemDir (hit->m_voice) : 0;
    hit->m_itemSV = TItemSV { bestRow, hit->m_voice };
    bestLine->XToPosition (pts, hit);
    // Looked up after XToPosition has been given the hit, because it needs the measure number for
    // the point.
    hit->m_pTrkBar = GetTrkBar (bestStaff, hit->m_bar);
}

// Tests what belongs to the page rather than to a staff, in this order: page items (code 1), title
// texts (9), header and footer (10), instrument names (11). With titleLine the line of the title
// is reported in info.part, -1 if the point lies between lines.
THitResult CScore::HitTestPageItems (CArtist& artist, TPoint pt, const TScoreCursor& at, const THitInfo& info, bool titleLine)
{
    THitResult res = StartHit (at, info);
    TScoreCursor* hit = &res.at;
    // the page's items are measured on the hit's page, from its measure when it has one
    TItemPlace on { .artist = &artist, .engraver = &m_engraver, .page = hit->m_pPage, .score = this };
    if (hit->m_pBar != nullptr)
    {
        // Only the place comes from the measure; artist, engraver settings and score stay those
        // set above.
        const TItemPlace inBar = PlaceOf (*hit->m_pBar, &artist);
        on.bar = inBar.bar;
        on.staff = inBar.staff;
        on.line = inBar.line;
        on.page = inBar.page;
    }
    res.info.kind = 0;
    if (m_pPageItems != nullptr)
    {
        CItemBuffer& buffer = m_pPageItems->GetBuffer();
        CBarItem* r = buffer.First();
        // The walk is bounded twice, by the item count and by the buffer, so a wrong count cannot
        // lead it past the records.
        for (int i = 0; r != nullptr && i < m_pPageItems->GetCount(); ++i)
        {
            if (r->m_status == EOB_OBJ)
            {
                // A stray end record among the counted items: drop it and stop here.
                m_pPageItems->RemoveItem (r);
                // The walk cannot go on from a record that has just been removed.
                break;
            }
            CScoreItem* item = r;
            // Moves on before the item is tested, so the continue below does not meet the same
            // record again.
            r = r->NextItem();
            if (r != nullptr && ! buffer.Holds (r))
                r = nullptr;
            // Items attached to pages are tested only on their own; the others are tested whatever
            // the page.
            if (item->IsPageAttached() && ! item->IsOnPage (hit->m_page))
                continue;
            if (item->PtInItem (on, pt, res.info))
            {
                // A page item belongs to no measure, so whatever the test left in these pointers
                // is cleared.
                res.info.item = nullptr;
                res.info.bar = nullptr;
                res.info.trkBar = nullptr;
                hit->m_pItem = item;
                return Found (res, 1);
            }
        }
    }
    // In scroll mode only the page items above are tested, not the page's texts.
    if (m_bScrollMode)
        return Found (res, 0);
    CPage* page = hit->m_pPage != nullptr ? hit->m_pPage : GetPage (hit->m_page);
    if (page == nullptr)
        return Found (res, 0);
    int kind = 0;
    if (page->HitTitleItem (pt, &kind))
    {
        res.info.kind = kind;
        hit->m_pItem = nullptr;
        if (titleLine)
            res.info.part = FindTitleLineAt (*this, kind, pt);
        return Found (res, 9);
    }
    // page texts are no items of a measure: nothing of the cursor's measure stays hit
    if (page->HitHeaderFooter (pt, &kind))
    {
        res.info.kind = kind;
        hit->m_pItem = nullptr;
        return Found (res, 10);
    }
    if (page->HitInstrumentNames (pt, &kind))
    {
        res.info.kind = kind;
        hit->m_pItem = nullptr;
        return Found (res, 11);
    }
    return Found (res, 0);
}

// Looks for items attached to measures. They can reach beyond their own system, so the
// neighbouring ones are tried too, and on a hit the cursor is moved to the measure that owns the
// item.
THitResult CScore::HitTestBars (CArtist& artist, TPoint pt, const TScoreCursor& at, const TRect& visible, const THitInfo& info)
{
    THitResult res = StartHit (at, info);
    TScoreCursor* hit = &res.at;
    res.info.kind = 0;
    const int lines[3] = { hit->m_line, hit->m_line - 1, hit->m_line + 1 };
    const int n = m_bScrollMode ? 1 : 3;
    for (int k = 0; k < n; ++k)
    {
        CLine* line = m_bScrollMode ? &m_scrollLine : GetLine (lines[k]);
        // A neighbour may not exist or may lie on another page, where its coordinates would not
        // fit this point.
        if (line == nullptr || (! m_bScrollMode && line->m_pageNumber != hit->m_page))
            continue;
        const int first = line->GetFirstVisibleStaff();
        CStaff* st = line->GetStaff (first);
        for (int b = 0; b < line->m_numBars; ++b)
        {
            CBar* bar = GetBar (line->m_firstBar + b);
            if (bar == nullptr)
                continue;
            const int left = bar->GetLeft();
            // A measure takes part only if its left edge lies inside the visible area: with x 0
            // and width 800, from 1 to 799.
            if (left <= visible.x || left >= visible.x + visible.w)
                continue;
            if (bar->PtInItem (PlaceOf (*bar, &artist), pt, res.info))
            {
                // The point may have been nearest to another system, so page, line, measure, staff
                // and track are all set again. The first visible staff stands for the system.
                hit->m_pPage = line->GetPage();
                hit->m_page = line->m_pageNumber;
                hit->m_pLine = line;
                hit->m_line = line->m_number;
                hit->m_pBar = bar;
                hit->m_bar = bar->m_number;
                hit->m_pStaff = st;
                hit->m_track = st != nullptr ? st->m_number : 0;
                hit->m_pTrack = GetTrack (hit->m_track);
                hit->m_pTrkBar = GetTrkBar (hit->m_track, bar->m_number);
                hit->m_clock = 0;
                hit->m_pItem = res.info.item;
                return Found (res, 2);
            }
        }
    }
    return Found (res, 0);
}

// Finds the row markers left of the staves. The cursor's switches decide which rows exist; each
// gets a label for the tooltip and an id that is both passed to PtInIndicator and returned as
// info.kind.
THitResult CScore::HitTestBaselines (TPoint pt, const TScoreCursor& at, const THitInfo& info)
{
    THitResult res = StartHit (at, info);
    TScoreCursor* hit = &res.at;
    if (hit->m_pLine == nullptr || pt.x >= hit->m_pLine->GetStavesLeft())
        return Found (res, 0);
    struct TRow
    {
        juce::String label;
        int id;
    };
    std::vector<TRow> rows;
    const TScoreCursor& c = m_cursor;
    if (c.m_bShowLyricLines != 0)
    {
        for (int v = 1; v <= 8; ++v)
            rows.push_back ({ TRANS ("Lyric") + " " + juce::String (v) + " " + TRANS ("baseline"), 9 + v });
    }
    else
    {
        // The cursor's staff, not the one under the point, sets how many chord and dynamic rows
        // are offered; the hit's staff serves when the cursor has none.
        CStaff* cs = c.m_pStaff != nullptr ? c.m_pStaff : hit->m_pStaff;
        // The ids share one range: chord rows count from 0, dynamics from 4, slash chords have 8
        // and time code 9. A fifth chord row or a fifth dynamic row would run into the next group.
        if (c.m_bShowChordRows != 0 && cs != nullptr)
            for (int r = 0; r < cs->m_numChordRows; ++r)
                rows.push_back ({ TRANS ("Chord row") + " " + juce::String (r + 1) + " " + TRANS ("baseline"), r });
        if (c.m_bShowDynamicRows != 0 && cs != nullptr)
            for (int k = 0; k < cs->GetNumStaves(); ++k)
                rows.push_back ({ TRANS ("Dynamic") + " " + TRANS ("baseline"), 4 + k });
        if (c.m_bShowTimeCodeRow != 0)
            rows.push_back ({ TRANS ("Time code") + " " + TRANS ("baseline"), 9 });
        if (c.m_bShowSlashChords != 0)
            rows.push_back ({ TRANS ("Slash chords") + " " + TRANS ("baseline"), 8 });
    }
    if (rows.empty())
        return Found (res, 0);
    CPage* page = hit->m_pPage != nullptr ? hit->m_pPage : GetPage (hit->m_page);
    if (page == nullptr)
        return Found (res, 0);
    const int pts[2] = { pt.x, pt.y };
    const int numLines = m_bScrollMode ? 1 : page->m_numLines;
    // Goes through the systems of the whole page, not just the cursor's.
    for (int l = 0; l < numLines; ++l)
    {
        CLine* line = PageLine (this, page, l);
        if (line == nullptr)
            break;
        for (int i = 0; i < line->m_numStaves; ++i)
        {
            if (! IsStaffShown (line, i))
                continue;
            CStaff* st = line->GetStaff (i);
            for (const TRow& row : rows)
                if (st->PtInIndicator (page, pts, row.id))
                {
                    // The label is kept in the score and changes only on a hit, so it means
                    // something only together with code 4.
                    m_hitTooltip = row.label;
                    res.info.kind = row.id;
                    hit->m_slot = 0;
                    hit->m_pItem = st;
                    hit->m_track = i;
                    // The markers stand at the start of a system, so the hit moves to its first
                    // measure.
                    hit->m_bar = line->m_firstBar;
                    hit->m_pBar = GetBar (line->m_firstBar);
                    hit->m_pTrack = GetTrack (i);
                    hit->m_pTrkBar = GetTrkBar (i, line->m_firstBar);
                    hit->m_pStaff = st;
                    hit->m_pLine = line;
                    return Found (res, 4);
                }
        }
    }
    return Found (res, 0);
}

// Tests the parts of a staff and its system, with the order as priority: staff ends, brackets,
// staff, large meters, ossia edges, then clef, meter and key of the measure, and last the names at
// the left. It needs the staff and, outside scroll mode, the line that FindStaffAt has set.
THitResult CScore::HitTestStaffParts (CArtist& artist, TPoint pt, const TScoreCursor& at, const THitInfo& info)
{
    THitResult res = StartHit (at, info);
    TScoreCursor* hit = &res.at;
    CLine* line = m_bScrollMode ? &m_scrollLine : hit->m_pLine;
    CStaff* st = hit->m_pStaff;
    CBar* bar = hit->m_pBar;
    if (line == nullptr || st == nullptr)
        return Found (res, 0);
    const int pts[2] = { pt.x, pt.y };
    TItemPlace labels { .artist = &artist, .engraver = &m_engraver, .line = line, .page = line->GetPage(), .score = this };
    if (CBar* first = GetBar (line->m_firstBar))
        labels = PlaceOf (*first, &artist);
    // Set again because PlaceOf fills in a line of its own, and the names must be tested against
    // the system used here.
    labels.line = line;
    // Half a staff space of tolerance, but at least one pixel: a space of 9 gives 4, and a space
    // of 1.5 gives 1.
    const int a = std::max (1, (int) (st->GetSpaceSize (this, 0) / 2.0f));
    int row = 0;
    // The staff's ends, else a bracket at the system's start.
    if (pt.x <= st->GetLeft (line->GetPage()) + a || pt.x >= st->GetRight (line->GetPage()) - a)
    {
        if (st->HitTest (line->GetPage(), pts, &row, &res.info.kind))
        {
            hit->m_staffRow = row;
            hit->m_slot = 0;
            return Found (res, 7);
        }
        int level = -1, below = 0;
        // The result is a track number, or negative for no bracket; the bracket's level goes to
        // info.kind and the track to info.part.
        const int t = line->HitTestBracket (pt, &level, &below);
        if (t >= 0)
        {
            res.info.kind = level;
            res.info.part = t;
            res.info.third = below;
            FillTrack (this, hit, line, t);
            hit->m_pItem = hit->m_pTrack;
            return Found (res, 3);
        }
    }
    // Only kind 1 counts as the staff itself; with other kinds the search goes on to the parts
    // below.
    if (st->HitTest (line->GetPage(), pts, &row, &res.info.kind) && res.info.kind == 1)
    {
        hit->m_pItem = st;
        return Found (res, 16);
    }
    const int large = line->HitTestLargeMeter (pt, res.info);
    if (large >= 0 && res.info.bar != nullptr)
    {
        // the measure whose line was hit, which need not be the one under the point
        res.info.kind = res.info.part;
        hit->m_bar = res.info.bar->m_number;
        hit->m_pBar = res.info.bar;
        FillTrack (this, hit, line, large);
        hit->m_pItem = nullptr;
        return Found (res, 12);
    }
    if (CTrkBar* tb = hit->m_pTrkBar)
        for (int ossia : { 3, 5 })
        {
            const TRect r = tb->GetOssiaRect (ossia);
            // The grip is a strip just left of the ossia: with x at 100 and a tolerance of 4 it
            // covers 96 to 100. The width test leaves out an ossia with an empty rectangle.
            if (r.w > 0 && pt.x >= r.x - a && pt.x <= r.x && pt.y >= r.y && pt.y < r.y + r.h)
            {
                hit->m_pItem = tb;
                return Found (res, 8);
            }
        }
    if (bar != nullptr)
    {
        // The first measure of a system is searched from the system's left end, so that what
        // stands before the measure's own left edge is found too.
        const bool firstOfLine = bar->m_number == line->m_firstBar;
        const int left = firstOfLine ? line->GetLeft() : bar->GetLeft();
        // A score linked to a main score skips clef, meter and key.
        if (pt.x >= left && pt.x < bar->GetRight() && m_pMainScore == nullptr)
        {
            if (bar->HitTestStartClef (pts, st))
            {
                res.info.kind = st->m_number;
                // The clef of measure 0 is reported without an item, and info.kind tells the
                // staff.
                hit->m_pItem = bar->m_number == 0 ? nullptr : bar;
                return Found (res, 14);
            }
            if (bar->HitTestMeter (LayoutContextOf (bar->m_pScore, &artist, {}), pts, st, res.info))
            {
                hit->m_pItem = bar;
                return Found (res, 15);
            }
            if (bar->HitTestStartKey (pts, st))
            {
                hit->m_pItem = bar;
                return Found (res, 13);
            }
        }
    }
    // Left of the system each shown track's name is tried first, then the group names.
    if (pt.x < line->GetLeft())
    {
        for (int i = 0; i < line->m_numStaves; ++i)
        {
            CTrack* tr = GetTrack (i);
            if (tr != nullptr && IsStaffShown (line, i) && tr->PtInItem (labels, pt, res.info))
            {
                FillTrack (this, hit, line, i);
                hit->m_pItem = tr;
                return Found (res, 5);
            }
        }
        if (const int group = line->HitTestGroupName (artist, pt); group >= 0)
        {
            hit->m_pItem = nullptr;
            res.info.part = group;
            return Found (res, 6);
        }
    }
    // The tests above were given res.info and may have written a part into it; a miss has to
    // report none.
    res.info.part = -1;
    return Found (res, 0);
}
