#include "score/CLine.h"
#include <cmath>
#include <cstring>
#include <algorithm>
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CExpression.h"
#include "items/CNote.h"
#include "items/CRawHead.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"
#include "score/TTitleItem.h"

namespace
{
using TRectList = std::vector<TRect>;

int Bottom (const TRect& r) { return r.y + r.h; }
int Right (const TRect& r) { return r.x + r.w; }

bool Shown (const CScoreItem* i)
{
    return i->IsLive() && ! (i->IsBarAttached() && static_cast<const CBarItem*> (i)->IsHidden());
}

// A tempo mark showing neither its text nor its metronome, and an expression kept off the
// paper, take no room on the page.
bool TempoShows (const CScoreItem* i)
{
    const auto* t = static_cast<const CTempo*> (i);
    return t->Has (CTempo::kShowText) || t->Has (CTempo::kShowMetro);
}

bool ExpressionPrints (const CScoreItem* i) { return static_cast<const CExpression*> (i)->Has (CExpression::kPrintText); }

// Items that can reach a neighbouring staff.
bool Measured (const CScoreItem* i)
{
    return i->IsVoiceItem() || i->IsText() || i->IsDynamic() || (i->IsTempo() && TempoShows (i)) || i->IsGuitarFrame()
           || i->GetStatus() == HARPPED_OBJ || i->IsOttava() || i->IsHairpin()
           || (i->IsExpression() && ExpressionPrints (i));
}

// Widened upper rectangles against lower ones: the deepest reach of an upper item into a
// lower one, 0 when none. The lower ones are sorted by their left edge, the wide ones (a beam,
// a line across measures) kept apart: an upper one then meets only the narrow ones that start
// less than the narrow width left of it, so a staff of many notes is not paid for squared.
int Overlap (const TRectList& upper, const TRectList& lower, int m)
{
    constexpr int kNarrow = 64;
    TRectList narrow, wide;
    narrow.reserve (lower.size());
    int widest = 0; // of the narrow ones
    for (const TRect& b : lower)
        if (b.w > 0 && b.h > 0)
        {
            (b.w > kNarrow ? wide : narrow).push_back (b);
            widest = b.w > kNarrow ? widest : std::max (widest, b.w);
        }
    std::sort (narrow.begin(), narrow.end(), [] (const TRect& a, const TRect& b) { return a.x < b.x; });
    int best = 0;
    for (const TRect& a : upper)
    {
        const int top = a.y - m, h = std::max (0, a.h + 2 * m);
        if (a.w <= 0 || h <= 0)
            continue;
        const auto meet = [&] (const TRect& b) {
            if (a.x < Right (b) && b.x < Right (a) && top < Bottom (b))
                best = std::max (best, top + h - b.y);
        };
        for (const TRect& b : wide)
            meet (b);
        auto it = std::lower_bound (narrow.begin(), narrow.end(), a.x - widest, [] (const TRect& b, int x) { return b.x < x; });
        for (; it != narrow.end() && it->x < Right (a); ++it)
            meet (*it);
    }
    return best;
}

TRect Unite (const TRect& a, const TRect& b)
{
    if (a.w <= 0 && a.h <= 0)
        return b;
    const int x = std::min (a.x, b.x), y = std::min (a.y, b.y);
    return TRect { x, y, std::max (Right (a), Right (b)) - x, std::max (Bottom (a), Bottom (b)) - y };
}

bool Intersect (const TRect& a, const TRect& b)
{
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < Right (b) && b.x < Right (a) && a.y < Bottom (b) && b.y < Bottom (a);
}

CLine* Neighbour (CLine* line, int delta)
{
    CScore* s = line->m_pScore;
    if (s == nullptr)
        return nullptr;
    const int i = line->m_number + delta;
    return i >= 0 && i < s->GetLineCount() ? s->GetLine (i) : nullptr;
}

int StaffPixelsToPage (const CScore* score, CStaff* st, int px) { return st != nullptr ? st->PixelsToPage16 (score, px) : px; }

// How far the first system of a page must move down for what stands over it (`lower`) to
// clear the page's Title, Instructions and Composer texts, each taken across the whole width
// (a chord frame beside the title still reads as in the title block). The two under the
// title stand halfway between it and the system's top line, so they move half as far as the
// system: they are placed where they stand for the system as it now lies, and their overlap
// takes twice its depth to clear.
int TitlesOverlap (const CLine& line, const CPage& page, const TRectList& lower, int m)
{
    const CScore* score = line.m_pScore;
    if (score == nullptr)
        return 0;
    int32_t drawn[3][4]; // the page record is packed: copy, never bind a reference
    std::memcpy (drawn, (const void*) &page.m_titleRects[0][0], sizeof drawn);
    const int titleBottom = drawn[0][1] + drawn[0][3];
    constexpr int kAcross = 1 << 28;
    int need = 0;
    for (int kind = 0; kind < 3; ++kind)
    {
        TRect r { drawn[kind][0], drawn[kind][1], drawn[kind][2], drawn[kind][3] };
        if (r.w <= 0 || r.h <= 0)
            continue;
        TTitleItem t {};
        score->GetTitleItem (kind, &t);
        bool text = false;
        for (int k = 0; k < TTitleItem::kNumLines && ! text; ++k)
            text = TTitleItem::GetLine (t, k).isNotEmpty();
        // an empty field's placeholder shows on the screen only
        if (! text)
            continue;
        const bool halfway = kind != 0 && t.bUseLineGap == 0;
        if (halfway)
            r.y = titleBottom + (line.GetTopY() - titleBottom) / 2 + CScoreItem::PageToPixels16 (score, t.yOffset) - r.h / 2;
        const int over = Overlap ({ TRect { -kAcross, r.y, 2 * kAcross, r.h } }, lower, m);
        need = std::max (need, halfway ? 2 * over : over);
    }
    return need;
}
} // namespace

int CLine::CollectStaffRects (const TLayoutContext& lc, int track, std::vector<TRect>* list, int* pTop, int* pBottom)
{
    // texts and heads are measured in their fonts: without graphics they would have no size
    TMeasuring measuring (lc.artist);
    CStaff* staff = GetStaff (track);
    if (staff == nullptr || list == nullptr || pTop == nullptr || pBottom == nullptr)
        return 0;
    const bool first = track == GetFirstVisibleStaff();
    const bool last = track == GetLastVisibleStaff();
    const TEngraverSettings& e = Engraver();
    const float space = staff->GetSpaceSize (m_pScore, 0);
    *pTop = staff->GetTopLineY (GetPage(), -1) - staff->UnitsToScreen (m_pScore, (first ? e.systemSpace : e.staffSpace) / 2, 0);
    *pBottom = staff->GetBottomLineY (GetPage(), -1) + staff->UnitsToScreen (m_pScore, (last ? e.systemSpace : e.staffSpace) / 2, 0);
    list->clear();
    list->push_back (staff->GetRect (GetPage()));
    auto take = [&] (const TItemPlace& at, CScoreItem* i) {
        // a tempo mark's room holds its note's stem
        const TRect r = i->IsTempo() ? static_cast<CTempo*> (i)->GetExtraRect (at, CTempo::kInk) : i->GetRect (at);
        list->push_back (r);
        *pTop = std::min (*pTop, r.y);
        *pBottom = std::max (*pBottom, Bottom (r));
        return r;
    };
    CScore* score = m_pScore;
    // items are measured through the drawing interface: without one only the staff counts
    if (score == nullptr || lc.artist == nullptr)
        return *pBottom;
    for (int b = m_firstBar; b < m_firstBar + m_numBars; ++b)
    {
        CBar* bar = score->GetBar (b);
        if (bar == nullptr)
            break;
        if (first)
        {
            const TItemPlace inBar { lc.artist, bar, staff, nullptr, &e, this, GetPage(), false, m_pScore };
            // the navigation signs and endings over the system too: a verse under the system
            // above keeps clear of them, and an ending rises over the notes and marks under it
            for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
                if (Shown (it)
                    && ((it->IsTempo() && TempoShows (it)) || it->IsExpression() || it->IsText() || it->IsBarNumber()
                        || it->GetStatus() == TEXTJUMPER_OBJ || it->GetStatus() == ENDING_OBJ))
                    take (inBar, it);
        }
        CTrkBar* tb = score->GetTrkBar (track, b);
        if (tb == nullptr || ! IsStaffVisible (track))
            continue;
        const TItemPlace inTrkBar = PlaceOf (ChainOf (*tb), lc.artist);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            if (Shown (it) && Measured (it))
            {
                const TRect r = take (inTrkBar, it);
                // a stem standing up from the staff meets the syllables and marks hung under the
                // staff above (a beam's rectangle holds its stems, marks stand over the tip): its
                // tip stands three and a half spaces over the highest head's middle, and being
                // thin it may come a quarter of a space nearer them than a head or a mark. The
                // note's own rectangle takes it in: what hangs over the head is the syllable or
                // mark over that stem, and one rectangle a note keeps the overlap's walk short
                if (const auto* note = it->IsNote() ? static_cast<const CNote*> (it) : nullptr;
                    note != nullptr && note->StemIsUp() && note->GetNoteIndex() >= 2 && ! note->HasBeam() && note->GetNumMarks() == 0)
                {
                    const int tip = (int) std::lround ((float) r.y + space / 2.0f - 3.5f * space + space / 4.0f);
                    list->back() = Unite (r, { r.x + r.w - 2, tip, 2, std::max (1, (int) (space / 2.0f)) });
                }
            }
    }
    return *pBottom;
}

void CLine::CalcStaffExtents (const TLayoutContext& lc, int track, bool bKeep)
{
    CStaff* staff = GetStaff (track);
    if (staff == nullptr || ! IsStaffVisible (track) || m_pScore == nullptr)
        return;
    TMeasuring measuring (lc.artist);
    TRectList upper, lower;
    bool changed = false;

    if (! staff->IsLocked())
    {
        const int subs = std::min (staff->GetNumStaves(), 3);
        for (int pass = 0; pass < 4 && subs >= 2; ++pass)
        {
            const int m = staff->UnitsToScreen (m_pScore, 50, 0);
            TRectList bands[3];
            const TRect sr = staff->GetRect (GetPage());
            for (int t = 0; t < subs; ++t)
            {
                const int topY = std::min (staff->GetTopLineY (GetPage(), t), staff->GetBottomLineY (GetPage(), t)) - m;
                bands[t].push_back ({ sr.x, topY, std::max (0, sr.w), std::max (0, std::abs (staff->GetBottomLineY (GetPage(), t) - staff->GetTopLineY (GetPage(), t)) + 2 * m) });
            }
            for (int b = m_firstBar; b < m_firstBar + m_numBars; ++b)
            {
                CTrkBar* tb = m_pScore->GetTrkBar (track, b);
                if (tb == nullptr)
                    break;
                const TItemPlace at = PlaceOf (ChainOf (*tb), lc.artist);
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                {
                    if (! Shown (it))
                        continue;
                    auto* bi = static_cast<CBarItem*> (it);
                    if (it->IsNote())
                    {
                        TRect united[3] {};
                        for (int j = 0; j < bi->GetNumParts(); ++j)
                        {
                            const int ps = bi->GetPartStaff (j);
                            if (ps >= 0 && ps < 3)
                                united[ps] = Unite (united[ps], it->GetExtraRect (at, j));
                        }
                        for (int t = 0; t < subs; ++t)
                            if (united[t].w > 0 || united[t].h > 0)
                            {
                                const int sp = (int) staff->GetSpaceSize (m_pScore, t);
                                bands[t].push_back ({ united[t].x, united[t].y - sp, united[t].w, std::max (0, united[t].h + 2 * sp) });
                            }
                        // a stem reaches a staff's height and a half past its head: one standing up
                        // from a lower staff meets the syllables and marks hung under the upper
                        const int stemStaff = bi->GetPartStaff (0);
                        bool oneStaff = stemStaff > 0 && stemStaff < subs;
                        for (int j = 1; j < bi->GetNumParts() && oneStaff; ++j)
                            oneStaff = bi->GetPartStaff (j) == stemStaff;
                        if (const auto* note = static_cast<const CRawHead*> (bi);
                            oneStaff && note->StemIsUp() && note->GetNoteIndex() >= 2 && ! note->HasBeam())
                            bands[stemStaff].push_back (it->GetExtraRect (at, -2));
                    }
                    else if ((it->IsBeam() || it->IsSlur() || it->IsTuplet() || it->IsHairpin() || it->IsDynamic() || it->IsTempo()
                              || it->IsGuitarFrame() || it->IsOttava() || it->IsLyric() || it->IsText()
                              || (it->IsExpression() && ExpressionPrints (it)))
                             && bi->GetStartStaff() == bi->GetEndStaff())
                    {
                        const int t = bi->GetStartStaff();
                        if (t < 0 || t >= subs)
                            continue;
                        const TRect r = it->GetRect (at);
                        const int sp = (int) staff->GetSpaceSize (m_pScore, t);
                        bands[t].push_back ({ r.x, r.y - sp, std::max (0, r.w), std::max (0, r.h + 2 * sp) });
                    }
                }
            }
            bool moved = false;
            for (int t = 0; t + 1 < subs; ++t)
            {
                int over = 0;
                for (const TRect& a : bands[t])
                    for (const TRect& b : bands[t + 1])
                        if (Intersect (a, b) && b.y < Bottom (a))
                            over = std::max (over, Bottom (a) - b.y);
                if (over > 0)
                {
                    // the gap under sub-staff t is m_distance[t] + m_repel[t], as GetStaffY sums it
                    staff->m_repel[t] += StaffPixelsToPage (m_pScore, staff, over);
                    moved = true;
                }
            }
            if (! moved)
                break;
        }

        // the staff above
        const bool first = track == GetFirstVisibleStaff();
        int top = 0, bottom = 0;
        bool haveUpper = false, titled = false;
        if (first)
        {
            CLine* prev = Neighbour (this, -1);
            if (m_bFirstOnPage != 0 || prev == nullptr)
            {
                if (CPage* page = GetPage())
                {
                    int32_t t[4]; // the page record is packed: copy, never bind a reference
                    std::memcpy (t, (const void*) &page->m_titleRects[0][0], sizeof t);
                    upper.push_back ({ t[0], t[1], t[2], t[3] });
                    haveUpper = titled = true;
                }
            }
            else if (! bKeep && prev->GetLastVisibleStaff() >= 0)
            {
                prev->CollectStaffRects (lc, prev->GetLastVisibleStaff(), &upper, &top, &bottom);
                haveUpper = true;
            }
        }
        else if (! bKeep)
        {
            int above = track - 1;
            while (above >= 0 && ! IsStaffVisible (above))
                --above;
            if (above >= 0)
            {
                CollectStaffRects (lc, above, &upper, &top, &bottom);
                haveUpper = true;
            }
        }
        if (! bKeep)
            CollectStaffRects (lc, track, &lower, &top, &bottom);
        if (haveUpper)
        {
            const int m = staff->UnitsToScreen (m_pScore, 50, 0);
            int over = Overlap (upper, lower, m);
            if (titled)
                over = std::max (over, TitlesOverlap (*this, *GetPage(), lower, 2 * m)); // the title block keeps a wider berth
            if (over > 0)
            {
                const int v = StaffPixelsToPage (m_pScore, staff, over);
                if (first)
                    m_repel += v;
                else
                    staff->m_repel[0] += v;
                changed = true;
            }
        }
    }

    // the staff below
    upper = lower;
    lower.clear();
    CLine* belowLine = this;
    int below = -1;
    if (track == GetLastVisibleStaff())
    {
        CLine* next = Neighbour (this, 1);
        if (m_bLastOnPage == 0 && next != nullptr)
        {
            belowLine = next;
            below = next->GetFirstVisibleStaff();
        }
    }
    else
    {
        below = track + 1;
        while (below < m_numStaves && ! IsStaffVisible (below))
            ++below;
        if (below >= m_numStaves)
            below = -1;
    }
    if (below >= 0)
    {
        CStaff* bs = belowLine->GetStaff (below);
        if (bs != nullptr && ! bs->IsLocked())
        {
            int top = 0, bottom = 0;
            if (! bKeep)
                belowLine->CollectStaffRects (lc, below, &lower, &top, &bottom);
            const int over = Overlap (upper, lower, bs->UnitsToScreen (m_pScore, 100, 0));
            if (over > 0)
            {
                const int v = StaffPixelsToPage (m_pScore, bs, over);
                if (below == belowLine->GetFirstVisibleStaff())
                    belowLine->m_repel += v;
                else
                    bs->m_repel[0] += v;
                changed = true;
            }
        }
    }
    if (changed)
        if (CPage* page = GetPage())
            page->LayoutLines (lc);
}

void CLine::SpreadCollidingItems (const TLayoutContext& lc, int track)
{
    CStaff* staff = GetStaff (track);
    if (staff == nullptr || ! IsStaffVisible (track) || m_pScore == nullptr)
        return;
    struct TEntry
    {
        TRect r;
        CScoreItem* item;
        bool firstBar;
    };
    std::vector<TEntry> entries;
    for (int b = m_firstBar; b < m_firstBar + m_numBars; ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (track, b);
        CBar* bar = m_pScore->GetBar (b);
        if (tb == nullptr || bar == nullptr)
            break;
        const TItemPlace at = PlaceOf (ChainOf (*tb), lc.artist);
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
            if (it->IsRehearsal() || it->IsSystemText() || it->IsTempo())
                entries.push_back ({ it->GetRect (at), it, b == m_firstBar });
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            entries.push_back ({ it->GetRect (at), it, b == m_firstBar });
    }
    const int m = staff->UnitsToScreen (m_pScore, 12, 0);
    auto movable = [] (const CScoreItem* i) { return ! i->IsVoiceItem() && ! i->IsDynamic(); };
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
        {
            const TEntry& A = entries[i];
            const TEntry& B = entries[j];
            const TRect a { A.r.x, A.r.y - m, std::max (0, A.r.w), std::max (0, A.r.h + 2 * m) };
            const TRect& b = B.r;
            const int ovX = Right (a) - b.x, ovY = Bottom (a) - b.y;
            if (! (b.x <= Right (a) && b.y <= Bottom (a) && ovX != 0 && ovY > 0 && a.x < Right (b) && a.y < Bottom (b)
                   && a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0))
                continue;
            if (ovY < ovX)
            {
                if (a.y < b.y && movable (A.item))
                {
                    if (A.item->IsRehearsal() && A.firstBar)
                        A.item->SetHOffset (A.item->GetHOffset() - 50 - A.item->PixelsToPage16 (m_pScore, ovX));
                    else
                        A.item->SetVOffset (A.item->GetVOffset() - A.item->PixelsToPage16 (m_pScore, ovY));
                }
                else if (b.y < a.y && movable (B.item))
                {
                    if (B.item->IsRehearsal() && B.firstBar)
                        B.item->SetHOffset (B.item->GetHOffset() - 50 - B.item->PixelsToPage16 (m_pScore, b.x - a.x + b.w));
                    else
                        B.item->SetVOffset (B.item->GetVOffset() - B.item->PixelsToPage16 (m_pScore, b.y - a.y + b.h));
                }
            }
            else if (a.x < b.x && movable (A.item))
                A.item->SetHOffset (A.item->GetHOffset() - A.item->PixelsToPage16 (m_pScore, ovX));
            else if (b.x < a.x && movable (B.item))
                B.item->SetHOffset (B.item->GetHOffset() - B.item->PixelsToPage16 (m_pScore, b.x - a.x + b.w));
        }
}

void CLine::GetExtentRect (const TLayoutContext& lc, TRect* r)
{
    if (r == nullptr)
        return;
    *r = GetRect();
    TRectList list;
    int top = 0, bottom = 0;
    const int first = GetFirstVisibleStaff();
    if (first < 0)
        return;
    CollectStaffRects (lc, first, &list, &top, &bottom);
    r->y = std::min (top, bottom);
    r->h = bottom - r->y;
    if (m_numStaves > 1)
    {
        CollectStaffRects (lc, GetLastVisibleStaff(), &list, &top, &bottom);
        r->y = std::min (bottom, r->y);
        r->h = bottom - r->y;
    }
}
