#include "score/CScore.h"
#include <algorithm>
#include <vector>
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "items/CBarNumber.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/RespaceCharts.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

bool CScore::IsBarsEvenly() const
{
    // linked parts keep their own layout settings; a main score answers its own
    if (const TPartInfo* part = const_cast<CScore*> (this)->GetOwnPartInfo (nullptr))
        return part->m_barsPerSystem != 0 && part->m_barsEvenly != 0;
    return m_barsPerSystem != 0 && m_barsEvenly != 0;
}

namespace
{
// For one layout pass, the measures-per-system and systems-per-page settings of a part
// record handed to it.
struct TPartLayoutScope
{
    TPartLayoutScope (CScore& score, const void* part) : s (score)
    {
        if (part == nullptr)
            return;
        const auto& p = *static_cast<const TPartInfo*> (part);
        active = true;
        saved = Take (s);
        s.m_barsPerSystem = p.m_barsPerSystem;
        s.m_barsEvenly = p.m_barsEvenly;
        s.m_minBarsPerSystem = (int16_t) p.m_minBarsPerSystem;
        s.m_maxBarsPerSystem = (int16_t) p.m_maxBarsPerSystem;
        s.m_systemsPerPage = p.m_systemsPerPage;
        s.m_minSystemsPerPage = (int16_t) p.m_minSystemsPerPage;
        s.m_maxSystemsPerPage = (int16_t) p.m_maxSystemsPerPage;
    }
    ~TPartLayoutScope()
    {
        if (! active)
            return;
        s.m_barsPerSystem = saved.barsPerSystem;
        s.m_barsEvenly = saved.barsEvenly;
        s.m_minBarsPerSystem = saved.minBars;
        s.m_maxBarsPerSystem = saved.maxBars;
        s.m_systemsPerPage = saved.systemsPerPage;
        s.m_minSystemsPerPage = saved.minSystems;
        s.m_maxSystemsPerPage = saved.maxSystems;
    }
    TPartLayoutScope (const TPartLayoutScope&) = delete;
    TPartLayoutScope& operator= (const TPartLayoutScope&) = delete;

    struct Settings
    {
        uint8_t barsPerSystem, barsEvenly, systemsPerPage;
        int16_t minBars, maxBars, minSystems, maxSystems;
    };
    static Settings Take (const CScore& s)
    {
        return { s.m_barsPerSystem, s.m_barsEvenly, s.m_systemsPerPage, s.m_minBarsPerSystem, s.m_maxBarsPerSystem,
                 s.m_minSystemsPerPage, s.m_maxSystemsPerPage };
    }
    CScore& s;
    bool active = false;
    Settings saved {};
};

// Whether a system placed on its page reaches past the page's foot: its last staff, and the
// lyrics and marks under it. Only a staff that ends near the foot has its items measured.
bool SystemPassesFoot (const TLayoutContext& lc, CLine& line, const CPage& page)
{
    const int foot = page.GetContentBottom();
    const int staffBottom = line.GetBottomExtent();
    if (staffBottom > foot)
        return true;
    if (staffBottom < foot - 2 * line.Engraver().systemSpace)
        return false;
    std::vector<TRect> rects;
    int top = 0, bottom = 0;
    line.CollectStaffRects (lc, line.GetLastVisibleStaff(), &rects, &top, &bottom);
    for (const TRect& r : rects)
        if (r.w > 0 && r.h > 0 && page.ScreenYToPage (r.y + r.h) > foot)
            return true;
    return false;
}

// Where a page-anchored item stands: the kind of its page (blank or not) and that page's
// ordinal among the pages of its kind. A repagination moves the item to the page of the same
// kind and ordinal, so a text on the second blank page stays on the second blank page.
struct TPageSlot
{
    CScoreItem* item;
    bool blank;
    int ordinal; // -1: the item stood on no page of the score
};

std::vector<TPageSlot> RememberPageSlots (CScore& score)
{
    std::vector<TPageSlot> slots;
    const int pages = score.GetPageCount();
    for (int i = 0; i < score.GetNumPageItems(); ++i)
    {
        CScoreItem* item = score.GetPageItem (i);
        if (item == nullptr)
            continue;
        const int p = item->GetPageNumber();
        TPageSlot slot { item, false, -1 };
        if (p >= 0 && p < pages)
        {
            slot.blank = score.GetPage (p)->m_isBlank != 0;
            slot.ordinal = 0;
            for (int j = 0; j < p; ++j)
                if ((score.GetPage (j)->m_isBlank != 0) == slot.blank)
                    ++slot.ordinal;
        }
        slots.push_back (slot);
    }
    return slots;
}

void RestorePageSlots (CScore& score, const std::vector<TPageSlot>& slots)
{
    for (const TPageSlot& slot : slots)
    {
        if (slot.ordinal < 0)
            continue;
        for (int j = 0, seen = 0; j < score.GetPageCount(); ++j)
            if ((score.GetPage (j)->m_isBlank != 0) == slot.blank && seen++ == slot.ordinal)
            {
                if (slot.item->GetPageNumber() != j)
                    slot.item->SetPageNumber (j);
                break;
            }
    }
}
} // namespace

// ---- renumbering

void CScore::Renumber (bool bRepair)
{
    const int numTracks = GetNumTracks();
    const int numBars = GetNumBars();
    for (int i = 0; i < numTracks; ++i)
    {
        CTrack& t = (*m_pTracks)[i];
        t.m_number = (int16_t) i;
        t.m_pScore = this;
        t.SetLast (i == numTracks - 1);
        // Every layout pass comes here, and a wide score has a track bar per track and measure:
        // records already numbered are only read, not written again.
        CTrkBar* const trkBars = t.m_trkBars.GetData();
        const int count = t.m_trkBars.size();
        for (int j = 0; j < count; ++j)
        {
            CTrkBar& tb = trkBars[j];
            const bool last = j == numBars - 1;
            if (tb.m_track != i || tb.m_number != (int16_t) j || tb.IsLast() != last || tb.m_pScore != this)
            {
                tb.m_track = i;
                tb.m_number = (int16_t) j;
                tb.SetLast (last);
                tb.m_pScore = this;
            }
        }
    }
    // scroll mode walks its own page and system, which hold every measure
    const int numLines = GetLineCount();
    const int numPages = GetPageCount();
    int k = 0, b = 0;
    int startClock = 0, counted = 0, restEnd = -1, endingStart = -1, endingEnd = -1, lastNumbered = -1;
    int stoppedPage = -1;
    int lastVisited = -1;
    bool done = numBars == 0;
    for (int j = 0; j < numPages && ! done; ++j)
    {
        CPage& page = m_bScrollMode ? m_scrollPage : (*m_pPages)[j];
        page.m_number = (int16_t) j;
        page.m_topLine = (int16_t) k;
        page.SetLast (j == numPages - 1);
        page.m_pScore = this;
        stoppedPage = j;
        if (k >= numLines)
            page.m_numLines = 0;
        if (page.m_barsPerLine == 0)
        {
            page.m_barsPerLine = m_engraver.barsPerLine;
            page.m_linesPerPage = m_engraver.linesPerPage;
        }
        for (int l = 0; l < page.m_numLines && ! done && k < numLines; ++l, ++k)
        {
            CLine& line = m_bScrollMode ? m_scrollLine : (*m_pLines)[k];
            lastVisited = k;
            line.m_number = (int16_t) k;
            line.SetPageNumber (j);
            line.m_firstBar = b;
            line.m_bFirstOnPage = l == 0;
            line.m_bLastOnPage = l == page.m_numLines - 1;
            line.SetLast (k == numLines - 1);
            line.RenumberStaves();
            line.m_numPhysicalBars = 0;
            line.m_pScore = this;
            if (b >= numBars)
                line.m_numBars = 0;
            for (int m = 0; m < line.m_numBars; ++m, ++b)
            {
                CBar& bar = (*m_pBars)[b];
                bar.m_number = (int16_t) b;
                bar.m_pLine = &line;
                bar.SetLast (b == numBars - 1);
                bar.m_pScore = this;
                bar.m_scoreTime = startClock;
                bar.m_underEndingBar = -1;
                bar.m_measureNumber.actualNumber = (int16_t) counted;
                if (b < restEnd)
                    bar.m_flags |= CBar::kHidden;
                else
                {
                    bar.m_flags &= (uint16_t) ~CBar::kHidden;
                    restEnd = -1;
                }
                if (bar.m_multiBarAmount > 0)
                {
                    bar.m_flags &= (uint16_t) ~CBar::kHidden;
                    restEnd = std::min (b + bar.m_multiBarAmount, numBars);
                }
                if (b > endingEnd)
                    endingStart = -1;
                else
                    bar.m_underEndingBar = (int16_t) endingStart;
                if (bar.m_pEnding != nullptr)
                {
                    int s = 0, e = 0;
                    bar.GetEndingSpan (&s, &e);
                    endingStart = s;
                    endingEnd = e;
                }
                if (bar.m_pBarNumber == nullptr)
                    bar.m_measureNumber.bar = (int16_t) lastNumbered;
                else
                {
                    lastNumbered = b;
                    bar.m_measureNumber.bar = (int16_t) b;
                }
                startClock += bar.GetTotalClocks();
                // a pickup takes no number of its own: the measure after it is measure 1
                if (CBarNumber::IsShownAt (&bar, nullptr))
                    ++counted;
                if (! bar.IsHidden())
                    ++line.m_numPhysicalBars;
                if (b == numBars - 1)
                {
                    ++b;
                    done = true;
                    break;
                }
            }
        }
    }

    if (bRepair && ! m_bScrollMode && b < numBars && numLines > 0)
    {
        CLine& last = (*m_pLines)[lastVisited >= 0 ? lastVisited : 0];
        // a system of no measures would append systems forever: hand out at least one
        const int n = std::max (1, last.m_numBars);
        int r = numBars - b;
        (*m_pLines)[numLines - 1].SetLast (false);
        while (r > 0)
        {
            CLine* added = InsertLine (m_pLines->size(), nullptr);
            if (added == nullptr)
                break;
            added->m_numBars = std::min (n, r);
            added->m_numPhysicalBars = added->m_numBars;
            r -= added->m_numBars;
        }
        (*m_pLines)[m_pLines->size() - 1].SetLast (true);
        Renumber (false);
        return;
    }

    LinkJumpers();
    for (int j = stoppedPage + 1; j < numPages && ! m_bScrollMode; ++j)
        (*m_pPages)[j].m_number = (int16_t) j;
    m_numTracks = numTracks;
    m_numBars = numBars;
    m_numLines = m_bScrollMode ? 1 : m_pLines->size();
    m_numPages = m_bScrollMode ? 1 : m_pPages->size();
    RenumberRehearsalMarks (nullptr);
}

void CScore::Relayout (const TLayoutContext& lc)
{
    const CCourtesyWidthCache courtesy; // systems are justified again and again, no item changes
    Renumber (false);
    int k = 0, b = 0;
    const int numBars = GetNumBars();
    for (int j = 0; j < GetPageCount(); ++j)
    {
        CPage* page = GetPage (j);
        page->m_topLine = (int16_t) k;
        page->SetLast (j == GetPageCount() - 1);
        // outside scroll mode every system is measured again, and its items placed, by the
        // name offsets below
        page->LayoutLines (lc, false);
        for (int l = 0; l < page->m_numLines && b < numBars; ++l, ++k)
        {
            CLine* line = GetLine (k);
            if (line == nullptr)
                break;
            line->m_number = (int16_t) k;
            line->m_firstBar = b;
            for (int m = 0; m < line->m_numBars; ++m)
                if (CBar* bar = GetBar (b + m))
                    bar->m_pLine = line;
            // Outside scroll mode the name offsets below measure every system again
            // (CLine::CalcNameWidth ends with CLine::UpdateGeometry), and nothing between
            // reads what measuring it here would give.
            if (m_bScrollMode)
            {
                line->UpdateGeometry (lc);
                line->Justify (lc);
            }
            b += line->m_numBars;
        }
    }
    Renumber (true);
    RecalcNameOffsets (lc, false);
}

void CScore::RecalcNameOffsets (const TLayoutContext& lc, bool)
{
    if (m_bScrollMode)
    {
        m_scrollLine.CalcNameWidth (lc);
        return;
    }
    for (int i = 0; i < GetLineCount(); ++i)
        GetLine (i)->CalcNameWidth (lc);
}

// ---- systems

namespace
{
bool HoldsOnlyRests (CTrkBar* tb)
{
    CScoreItem* it = nullptr;
    while (tb != nullptr && tb->GetNextItem (it, 0))
        if (! it->IsRest())
            return false;
    return true;
}

// The layout width of each measure the system pass places (from start; the measures a
// multi-measure rest covers are skipped), raised to the empty-measure minimum where that
// applies. Only a measure narrower than the minimum needs the scan of its track bars for
// anything but rests; that scan runs track by track, over each track's bars in order, as
// they lie in memory.
std::vector<int> SystemPassWidths (const TLayoutContext& lc, CScore& score, int start, int numBars)
{
    const int minSpace = score.m_engraver.emptyBarMinSpace;
    std::vector<int> widths ((size_t) (numBars - start), 0);
    std::vector<int> scan;
    for (int i = start; i < numBars; ++i)
    {
        CBar* bar = score.GetBar (i);
        int w = bar->GetLayoutWidth (lc);
        const bool multi = bar->m_multiBarAmount > 0;
        if (bar->IsHidden() || (bar->m_flags & CBar::kLocked) != 0 || multi)
            w = std::max (w, minSpace);
        else if (w < minSpace)
            scan.push_back (i);
        widths[(size_t) (i - start)] = w;
        if (multi)
            i += std::min (bar->m_multiBarAmount - 1, numBars - 1 - i);
    }
    std::vector<uint8_t> onlyRests (scan.size(), 1);
    for (int t = 0; t < score.GetNumTracks(); ++t)
    {
        CTrack* track = score.GetTrack (t);
        if (track == nullptr)
            continue;
        for (size_t k = 0; k < scan.size(); ++k)
            if (onlyRests[k] != 0 && ! HoldsOnlyRests (track->GetTrkBar (scan[k])))
                onlyRests[k] = 0;
    }
    for (size_t k = 0; k < scan.size(); ++k)
        if (onlyRests[k] != 0)
            widths[(size_t) (scan[k] - start)] = minSpace;
    return widths;
}

// An engraver fills the systems between two breaks that must stand (the file's, a coda's)
// evenly rather than the first ones full and the last with what is left, a lone measure: the
// measures are shared out over as many systems as filling them in turn took, so that the
// room left in each, as a share of its room, is as small and as even as can be (the least sum
// of its squares). A system of one measure wider than its room stays as filling made it; one
// that ends where the next shows its clef, key or time in advance has that much less room, as
// its justification gives it.
template <typename Room, typename Spacing>
void FillSystemsEvenly (const TLayoutContext& lc, CScore& score, std::vector<int>& counts, int fromSystem, int start, const std::vector<int>& widths, Room roomOf, Spacing spacingOf)
{
    const int numBars = score.GetNumBars();
    if (score.m_barsPerSystem != 0)
        return;
    for (int i = start; i < numBars; ++i)
        if (score.GetBar (i)->m_makeSystem > 0)
            return;
    struct TUnit
    {
        int bars, width, courtesy;
    };
    const int numSystems = (int) counts.size();
    std::vector<std::vector<TUnit>> units ((size_t) numSystems);
    std::vector<int> firstBars ((size_t) numSystems, 0);
    int bar = start;
    for (int j = fromSystem; j < numSystems; ++j)
    {
        firstBars[(size_t) j] = bar;
        const int end = std::min (numBars, bar + counts[(size_t) j]);
        while (bar < end)
        {
            const CBar* b = score.GetBar (bar);
            const int n = b->m_multiBarAmount > 0 ? std::clamp ((int) b->m_multiBarAmount, 1, end - bar) : 1;
            const CBar* last = score.GetBar (bar + n - 1);
            const CBar* next = bar + n < numBars ? score.GetBar (bar + n) : nullptr;
            const int courtesy = next != nullptr && (last->m_flags & CBar::kHasWarning) != 0 ? next->GetCourtesyWidth (lc) : 0;
            units[(size_t) j].push_back ({ n, widths[(size_t) (bar - start)], courtesy });
            bar += n;
        }
    }
    const auto forcedBefore = [&score] (int first) {
        const int code = score.GetBar (first - 1)->m_lineBreak;
        return code == 1 || code == 2 || score.GetBar (first)->HasCoda();
    };
    constexpr double kNone = 1e300;
    for (int a = fromSystem; a < numSystems;)
    {
        int e = a + 1;
        while (e < numSystems && ! forcedBefore (firstBars[(size_t) e]))
            ++e;
        const int k = e - a;
        std::vector<TUnit> run;
        for (int j = a; j < e; ++j)
            run.insert (run.end(), units[(size_t) j].begin(), units[(size_t) j].end());
        const int n = (int) run.size();
        if (k < 2 || n <= k)
        {
            a = e;
            continue;
        }
        // cost[j][u]: the first u measures in j systems; from[j][u]: where the j-th starts
        std::vector<std::vector<double>> cost ((size_t) k + 1, std::vector<double> ((size_t) n + 1, kNone));
        std::vector<std::vector<int>> from ((size_t) k + 1, std::vector<int> ((size_t) n + 1, -1));
        cost[0][0] = 0;
        for (int j = 1; j <= k; ++j)
        {
            const int room = std::max (1, roomOf (a + j - 1));
            const int sp = spacingOf (a + j - 1, 100);
            for (int u = j; u <= n - (k - j); ++u)
            {
                int sum = MulDiv (run[(size_t) u - 1].courtesy, sp, 100);
                for (int v = u - 1; v >= j - 1; --v)
                {
                    sum += MulDiv (run[(size_t) v].width, sp, 100);
                    if (sum > room && u - v > 1)
                        break;
                    if (cost[(size_t) j - 1][(size_t) v] >= kNone)
                        continue;
                    const double slack = (double) std::max (0, room - sum) / room;
                    const double c = cost[(size_t) j - 1][(size_t) v] + slack * slack;
                    if (c < cost[(size_t) j][(size_t) u])
                    {
                        cost[(size_t) j][(size_t) u] = c;
                        from[(size_t) j][(size_t) u] = v;
                    }
                }
            }
        }
        if (cost[(size_t) k][(size_t) n] < kNone)
            for (int j = k, u = n; j > 0; --j)
            {
                const int v = from[(size_t) j][(size_t) u];
                int bars = 0;
                for (int x = v; x < u; ++x)
                    bars += run[(size_t) x].bars;
                counts[(size_t) (a + j - 1)] = bars;
                u = v;
            }
        a = e;
    }
}
} // namespace

bool CScore::FormatSystems (const TLayoutContext& lc, bool bRedraw, bool bStrictBreaks, int fromSystem, void* part)
{
    const TPartLayoutScope partLayout (*this, part);
    if (m_bScrollMode || IsEmpty())
        return true;
    const int pagesBefore = GetPageCount();
    const int numBars = GetNumBars();
    const int numLines = m_pLines->size();
    std::vector<int> counts;
    int start = 0;
    fromSystem = std::clamp (fromSystem, 0, std::max (0, numLines - 1));
    for (int i = 0; i < fromSystem; ++i)
    {
        counts.push_back ((*m_pLines)[i].m_numBars);
        start += (*m_pLines)[i].m_numBars;
    }
    start = std::min (start, numBars);
    int nextSystem = fromSystem;
    // The strict pass (an imported file's) fills a system to the room its justification gives:
    // the width less the opening (clef, key, meter) and the end gap, with the overfull check's
    // slack. The other fills the whole width and lets a little run over.
    auto roomOf = [this, numLines, bStrictBreaks] (int system) {
        const CLine& line = (*m_pLines)[std::min (system, numLines - 1)];
        if (! bStrictBreaks)
            return line.m_width;
        const int sp = line.m_maxSpacing;
        return line.m_width - line.m_indent - MulDiv (line.m_rightEdgeGap, sp, 100) + sp;
    };
    int avail = numLines > 0 ? roomOf (nextSystem) : GetPrintableWidth (false);
    // the widths are hundredths of a space, the system's room page units: a system of smaller
    // staves holds more measures (its justification scales them the same way)
    auto spacingOf = [this, numLines] (int system, int previous) {
        const int sp = numLines > 0 ? (*m_pLines)[std::min (system, numLines - 1)].m_maxSpacing : 0;
        return sp > 0 ? sp : previous;
    };
    int spacing = spacingOf (nextSystem, 100);
    ++nextSystem;
    int acc = 0;
    int curBars = 0, curPhysical = 0;
    int groupEnd = -1;
    const std::vector<int> widths = SystemPassWidths (lc, *this, start, numBars);
    const auto heldAfter = [&lc] (int bar) {
        return lc.heldBreaks != nullptr && bar >= 0 && bar < (int) lc.heldBreaks->size() && (*lc.heldBreaks)[(size_t) bar] != 0;
    };
    for (int i = start; i < numBars; ++i)
    {
        CBar* bar = GetBar (i);
        int w = MulDiv (widths[(size_t) (i - start)], spacing, 100);
        const bool multi = bar->m_multiBarAmount > 0;
        bool request = false, held = false;
        if (i > 0)
        {
            const int code = GetBar (i - 1)->m_lineBreak;
            if (i == start && fromSystem > 0)
                request = code == 1 && curBars > 0;
            else
                request = code == 1 || code == 2 || heldAfter (i - 1);
        }
        if (groupEnd >= 0 && i < groupEnd)
            held = true;
        else if (groupEnd >= 0 && i >= groupEnd)
        {
            request = true;
            groupEnd = -1;
        }
        if (bar->m_makeSystem > 0)
        {
            if (i != 0)
                request = true;
            groupEnd = i + bar->m_makeSystem;
            held = false;
        }
        if (m_barsPerSystem == 0)
        {
            if (bar->HasCoda())
                request = true;
        }
        else if (curPhysical >= m_maxBarsPerSystem)
            request = true;
        else
            held = true;

        acc += w;
        int o;
        const bool lastBar = i == numBars - 1;
        CBar* next = lastBar ? nullptr : GetBar (i + 1);
        if (! lastBar && next->m_makeSystem > 0)
            o = 0;
        else
        {
            o = acc - avail;
            // the strict pass (an imported file's) allows no measure past the end: its systems
            // are broken again wherever one runs over
            if (o > 0 && ((! lastBar && o < 400 && ! bStrictBreaks) || bar->m_lineBreak == 1 || bar->m_lineBreak == 2 || heldAfter (i)))
                o = 0;
        }
        if (! bStrictBreaks && request && o <= 0 && curBars == 1)
            request = false;
        bool newSystem;
        if (request)
            newSystem = true;
        else if (o <= 0 || curBars == 0 || held)
            newSystem = false;
        else
            newSystem = true;
        if (curBars == 0)
            newSystem = false; // a system never starts empty
        if (newSystem)
        {
            counts.push_back (curBars);
            curBars = 1;
            curPhysical = 1;
            if (nextSystem < numLines)
                avail = roomOf (nextSystem);
            spacing = spacingOf (nextSystem, spacing);
            w = MulDiv (widths[(size_t) (i - start)], spacing, 100);
            ++nextSystem;
            acc = w;
        }
        else
        {
            ++curBars;
            ++curPhysical;
        }
        if (multi)
        {
            const int skip = std::min (bar->m_multiBarAmount - 1, numBars - 1 - i);
            curBars += skip;
            i += skip;
        }
    }
    if (curBars > 0)
        counts.push_back (curBars);
    if (bStrictBreaks && numLines > 0)
        FillSystemsEvenly (lc, *this, counts, fromSystem, start, widths, roomOf, spacingOf);
    ApplySystemBreaks (lc, bRedraw, counts);
    (void) pagesBefore; // the page view rebuilds itself when bound again
    return true;
}

void CScore::ApplySystemBreaks (const TLayoutContext& lc, bool bRedraw, const std::vector<int>& counts)
{
    const int n = (int) counts.size();
    // the measures each system held: only a page whose systems hold others is spaced again
    std::vector<std::pair<int, int>> held;
    for (int i = 0; i < m_pLines->size(); ++i)
        held.emplace_back ((*m_pLines)[i].m_firstBar, (*m_pLines)[i].m_numBars);
    while (m_pLines->size() > n)
    {
        (*m_pLines)[m_pLines->size() - 1].FreeData();
        m_pLines->RemoveRange (m_pLines->size() - 1, 1);
    }
    while (m_pLines->size() < n)
        if (InsertLine (m_pLines->size(), nullptr) == nullptr)
            ThrowMemError();
    m_numLines = n;
    int first = 0;
    for (int i = 0; i < n; ++i)
    {
        CLine& line = (*m_pLines)[i];
        line.m_firstBar = first;
        line.m_numBars = counts[(size_t) i];
        line.m_numPhysicalBars = line.GetNumBars (false);
        line.SetLast (i == n - 1);
        for (int m = 0; m < line.m_numBars; ++m)
            if (CBar* b = GetBar (first + m))
                b->m_pLine = &line;
        first += counts[(size_t) i];
    }
    // the page pass measures every system again and places its items then
    TLayoutContext unplaced = lc;
    unplaced.placing = false;
    for (int i = 0; i < n; ++i)
        (*m_pLines)[i].Justify (unplaced);
    Renumber (false);
    // the page pass renumbers after its last change unless it failed half-way
    if (! FormatPages (lc, bRedraw, false, nullptr))
        Renumber (false);
    // Systems that now hold other measures need other room between them (the lyrics of one
    // over the chord symbols of the next): the automatic staff spacing measures them again,
    // and the pages are filled with the systems as tall as they now are.
    if (lc.autoSpace && ! m_bScrollMode)
    {
        bool spaced = false;
        for (int p = 0; p < GetPageCount(); ++p)
        {
            CPage* page = GetPage (p);
            bool changed = false;
            for (int i = page->m_topLine; i < page->m_topLine + page->m_numLines && i < n && ! changed; ++i)
                changed = i >= (int) held.size() || held[(size_t) i] != std::make_pair ((*m_pLines)[i].m_firstBar, (*m_pLines)[i].m_numBars);
            if (changed)
            {
                page->AutoSpace (lc, false);
                spaced = true;
            }
        }
        if (spaced && ! FormatPages (lc, bRedraw, false, nullptr))
            Renumber (false);
    }
    Recalc (lc);
}

// ---- pages

bool CScore::FormatPages (const TLayoutContext& lc, bool bRedraw, bool bKeepPageCounts, void* part)
{
    const TPartLayoutScope partLayout (*this, part);
    // filling a page lays out its systems again for each one added; no item changes here
    const CCourtesyWidthCache courtesy;
    if (IsEmpty())
        return true;
    const int systemSpace = m_engraver.systemSpace;
    if (m_bScrollMode)
    {
        m_scrollPage.m_topLine = 0;
        m_scrollLine.m_bLastOnPage = 1;
        m_scrollLine.SetPageNumber (0);
        m_scrollLine.LayoutStaves();
        Renumber (false);
        if (bRedraw)
            DocumentHost().ApplyZoom (*this);
        return true;
    }
    CPagePassWatch::Starting (*this);
    const std::vector<TPageSlot> pageSlots = RememberPageSlots (*this);
    int trailingBlank = 0;
    for (int j = m_pPages->size() - 1; j > 0 && (*m_pPages)[j].m_isBlank != 0; --j)
        ++trailingBlank;
    // they come back after the last page of music: met on the way, they would stay behind as
    // blank pages between the music and be added again at the end
    if (trailingBlank > 0)
        m_pPages->RemoveRange (m_pPages->size() - trailingBlank, trailingBlank);
    std::vector<int> firstDistances;
    for (auto& line : *m_pLines)
    {
        if (line.m_bFirstOnPage)
            firstDistances.push_back (line.m_vOffset);
        line.m_vScale = 0.0f;
    }
    if (m_pPages->size() == 0 && InsertPage (0) == nullptr)
        return false;

    int pageIndex = 0;
    CPage* page = &(*m_pPages)[0];
    int m = 0;
    int prevCount = page->m_numLines;
    int pageFirst = 0;
    auto remembered = [&] (int p) { return p < (int) firstDistances.size() ? firstDistances[(size_t) p] : systemSpace - 400; };
    int pageDistance = firstDistances.empty() ? 0 : firstDistances[0];
    const int numLines = m_pLines->size();
    for (int k = 0; k < numLines; ++k)
    {
        CLine& line = (*m_pLines)[k];
        line.m_vOffset = std::max (line.m_vOffset, systemSpace - 400);
        while (page->m_isBlank != 0)
        {
            page->m_numLines = 0;
            ++pageIndex;
            if (pageIndex >= m_pPages->size() && InsertPage (pageIndex) == nullptr)
                return false;
            page = &(*m_pPages)[pageIndex];
            prevCount = page->m_numLines;
            pageFirst = k;
        }
        bool full = false;
        if (m > 0)
        {
            const CBar* firstBar = GetBar (line.m_firstBar);
            const CBar* prevBar = firstBar != nullptr ? GetBar (firstBar->m_number - 1) : nullptr;
            if (m_systemsPerPage != 0 && m >= m_minSystemsPerPage && m >= m_maxSystemsPerPage)
                full = true;
            else if (prevBar != nullptr && prevBar->m_lineBreak == 1)
                full = true;
            else if (bKeepPageCounts && m >= prevCount)
                full = true;
            else
            {
                page->m_topLine = (int16_t) pageFirst;
                page->m_numLines = (int16_t) (m + 1);
                // a trial of heights: every system is measured again at the end of the pass
                page->LayoutLines (lc, false);
                full = SystemPassesFoot (lc, line, *page);
            }
        }
        if (full)
        {
            if (CLine* f = GetLine (pageFirst))
                f->m_vOffset = pageDistance;
            (*m_pLines)[k - 1].m_bLastOnPage = 1;
            page->m_topLine = (int16_t) pageFirst;
            page->m_numLines = (int16_t) m;
            ++pageIndex;
            if (pageIndex >= m_pPages->size())
            {
                if (InsertPage (pageIndex) == nullptr)
                    return false;
                page = &(*m_pPages)[pageIndex];
                page->m_isBlank = 0;
                prevCount = -1;
            }
            else
            {
                page = &(*m_pPages)[pageIndex];
                prevCount = page->m_numLines;
            }
            pageDistance = remembered (pageIndex);
            pageFirst = k;
            m = 0;
            --k; // place the system again as the new page's first
            continue;
        }
        // a later page's first system is tried at the distance the page gives it, not at the
        // one that clears a system above: measured lower, the page would refuse a system
        // that fits
        if (m == 0 && pageIndex > 0)
            line.m_vOffset = pageDistance;
        line.m_bFirstOnPage = m == 0;
        line.m_bLastOnPage = 0;
        line.SetPageNumber (pageIndex);
        ++m;
    }
    page->m_topLine = (int16_t) pageFirst;
    page->m_numLines = (int16_t) m;
    if (m > 0)
        (*m_pLines)[pageFirst + m - 1].m_bLastOnPage = 1;
    if (m_pPages->size() > pageIndex + 1)
        m_pPages->RemoveRange (pageIndex + 1, m_pPages->size() - pageIndex - 1);
    Renumber (false);
    for (int i = 0; i < trailingBlank; ++i)
    {
        CPage* blank = InsertPage (m_pPages->size());
        if (blank == nullptr)
            return false;
        blank->m_isBlank = 1;
    }
    if (trailingBlank > 0)
        Renumber (false);
    RestorePageSlots (*this, pageSlots);
    for (auto& p : *m_pPages)
    {
        if (p.m_isBlank != 0 || p.m_numLines <= 0)
            continue;
        p.LayoutLines (lc, false); // each system is measured and placed below
        if (CLine* last = GetLine (p.m_topLine + p.m_numLines - 1))
        {
            const int e = last->GetBottomExtent() - p.GetContentBottom();
            if (e > 0)
                p.SqueezeLines (lc, e);
        }
    }
    for (auto& line : *m_pLines)
        line.UpdateGeometry (lc);
    // staves the squeeze cannot bring onto their page would print nowhere: the score gets
    // smaller (on the program's own passes; the readers and the shrinking passes fit theirs)
    if (bRedraw && part == nullptr && LowerScaleForTallSystems())
        return FormatPages (lc, bRedraw, bKeepPageCounts, part);
    // the page view follows: a page more or less gets or loses its pane
    if (bRedraw)
        DocumentHost().ApplyZoom (*this);
    return true;
}

bool CScore::RecalcSystemWidths (const TLayoutContext& lc)
{
    for (int i = 0; i < GetLineCount(); ++i)
        GetLine (i)->UpdateGeometry (lc);
    return true;
}

void CScore::UpdatePageSystems (const TLayoutContext& lc, int page)
{
    CPage* p = m_pPages->Get (page);
    if (p == nullptr)
        return;
    for (int i = 0; i < p->m_numLines; ++i)
        if (CLine* l = GetLine (p->m_topLine + i))
            l->UpdateGeometry (lc);
}

void CScore::MakeVerticalRoom (const TLayoutContext& lc, const std::vector<int>& bars)
{
    if (m_bScrollMode || IsEmpty())
        return;
    std::vector<CPage*> pages;
    for (const int bar : bars)
        if (CBar* b = GetBar (bar))
            if (CPage* page = b->GetPage(); page != nullptr && std::find (pages.begin(), pages.end(), page) == pages.end())
                pages.push_back (page);
    bool passes = false;
    for (CPage* page : pages)
    {
        page->AutoSpace (lc, false);
        if (page->m_numLines > 0)
            if (CLine* last = GetLine (page->m_topLine + page->m_numLines - 1))
                passes = passes || SystemPassesFoot (lc, *last, *page);
    }
    if (passes)
        FormatPages (lc, true, false, nullptr);
}

bool CScore::RespaceBar (const TLayoutContext& lc, int bar)
{
    CBar* b = GetBar (bar);
    if (b == nullptr || ! b->BuildBeatChart (lc, true))
        return false;
    CLine* line = b->GetLine();
    if (line == nullptr)
        return true;
    line->Respace (lc, true, false);
    if (lc.autoWrap && line->m_bOverfull != 0)
    {
        FormatSystems (lc, true, false, line->m_number, nullptr);
        // measures moved between systems and pages: every page is drawn again
        DocumentHost().Repaint (*this, false);
        const TRect whole { 0, 0, GetScreenPageWidth(), GetScreenPageHeight() };
        for (int p = 0; p < GetPageCount(); ++p)
            DocumentHost().AddUpdateRect (whole, p);
    }
    // the edit stays in sight, also where the spacing or a wrap moved it
    if (DocumentHost().IsShown (*this))
        DocumentHost().ScrollPageView (m_cursor.m_track, m_cursor.m_bar, m_cursor.m_staffRow, -1);
    return true;
}
