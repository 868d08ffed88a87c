#include "score/CPage.h"
#include <algorithm>
#include <cmath>
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/THeaderItem.h"
#include "score/TTitleItem.h"

namespace
{
// A staff without a track counts as shown, a missing staff does not, so once this returns true the
// caller may use GetStaff (i) without a null check.
bool StaffShown (const CLine* line, int i)
{
    const CStaff* s = line->GetStaff (i);
    const CTrack* t = line->GetTrack (i);
    return s != nullptr && s->IsVisibleFlag() && (t == nullptr || ! t->IsHiddenInScore());
}

// The first visible staff stands for the whole system: when it is locked, spreading leaves the
// system's offset alone. A negative index falls back to staff 0.
bool FirstStaffLocked (const CLine* line)
{
    const CStaff* s = line->GetStaff (std::max (0, line->GetFirstVisibleStaff()));
    return s != nullptr && s->IsLocked();
}
} // namespace

int CPage::GetPrintableWidth() const { return m_pScore != nullptr ? m_pScore->GetPrintableWidth (false) : 9000; }
int CPage::GetPrintableHeight() const { return m_pScore != nullptr ? m_pScore->GetPrintableHeight (false) : 12000; }

CLine* CPage::GetFirstLine() const
{
    return (m_numLines != 0 && m_pScore != nullptr) ? m_pScore->GetLine (m_topLine) : nullptr;
}

int CPage::LayoutLines (const TLayoutContext& lc, bool bJustify)
{
    if (m_isBlank != 0 || m_numLines <= 0 || m_pScore == nullptr)
        return 0;
    CScore* score = m_pScore;
    const int systems = score->GetLineCount();
    // The page may name more systems than the score still has. The cut count stays in the page:
    // with m_topLine 5, 4 systems named and 7 in the score, 2 remain.
    if (m_topLine + m_numLines > systems)
        m_numLines = (int16_t) (systems - m_topLine);
    if (m_numLines <= 0)
        return 0;
    if (score->IsScrollMode())
    {
        // In scroll mode only system 0 is laid out, whatever systems the page names.
        CLine* l = score->GetLine (0);
        if (l == nullptr)
            return 0;
        const int w = score->GetPageWidth (false) + l->m_indent;
        int x = 277;
        // Justify has to follow each change of x, because the loops below read the position of the
        // first bar after it.
        const auto place = [&] {
            l->SetXAndWidth (x, w);
            l->Justify (lc);
        };
        place();
        // The first measure starts at the same view x at every zoom, so the linear views
        // beside the scroll view line up with it. Bounded: a measure that does not follow
        // the system stops the search.
        if (CBar* bar = score->GetBar (0))
        {
            // The step grows by 16 each round (x goes 277, 293, 325, 373), so the mark is reached
            // quickly but may be overshot. The second loop then comes back 16 at a time and stops
            // as soon as the bar is no longer right of 277.
            for (int grow = 16, n = 0; bar->GetLeft() < 277 && n < 256; grow += 16, ++n)
            {
                x += grow;
                place();
            }
            for (int n = 0; bar->GetLeft() > 277 && n < 4096; ++n)
            {
                x -= 16;
                place();
            }
        }
        l->m_baseY = 1200;
        l->LayoutStaves();
        return l->GetBottomExtent();
    }
    int r = 0;
    CLine* first = score->GetLine (m_topLine);
    // Room for the legend goes above the first system of the score only; r is cleared once that
    // system has its base line.
    if (m_topLine == 0 && score->m_bShowLegend)
        r = score->m_bLargeChords ? 1500 : 1200;
    int b = 0;
    int prevBase = 0;
    for (int i = 0; i < m_numLines; ++i)
    {
        CLine* l = score->GetLine (m_topLine + i);
        if (l == nullptr)
            break;
        l->SetWidth (GetPrintableWidth() - l->GetEndHOffset() - l->m_xPos);
        if (bJustify)
            l->Justify (lc);
        // A split system shares the base line of the one before it. The first system of a page has
        // none to share, so there even a split one gets its own.
        if (l->m_split != 0 && i > 0)
        {
            l->m_baseY = prevBase;
            l->LayoutStaves();
        }
        else
        {
            int g = l->GetVOffset();
            // The stored offset is raised to a minimum. With b 3000, an offset of 300 and
            // systemSpace 425, a later system gets g = 400 and a base line of 3400 plus its
            // m_repel.
            g = l->m_bFirstOnPage ? std::max (g, 400) : std::max (g, score->m_engraver.systemSpace - 25);
            l->m_baseY = (int) ((double) r + l->m_repel + b + g);
            r = 0;
            l->LayoutStaves();
        }
        prevBase = l->m_baseY;
        b = l->GetBottomExtent();
    }
    (void) first;
    return b;
}

void CPage::AutoSpace (const TLayoutContext& lc, bool bKeep)
{
    if (m_pScore == nullptr || m_numLines <= 0)
        return;
    CScore* score = m_pScore;
    juce::Graphics* saved = lc.artist->GetGraphics();
    // The artist is shared, so its graphics must be put back at the end. A return added below this
    // line would skip that.
    lc.artist->SetGraphics (GetMeasureGraphics());
    for (int k = 0; k < m_numLines; ++k)
    {
        CLine* l = score->GetLine (m_topLine + k);
        if (l == nullptr)
            break;
        // Old corrections go first, or the new ones would be measured on top of them.
        l->m_repel = 0;
        for (int i = 0; i < l->m_numStaves; ++i)
            if (CStaff* st = l->GetStaff (i))
                for (int sub = 0; sub < st->GetNumStaves(); ++sub)
                    st->SetRepel (sub, 0);
    }
    // This call lays out only a page with one system, so LayoutLines must still run to give other
    // pages fresh positions before the extents are taken.
    SetVerticalScale (lc, 0);
    LayoutLines (lc);
    CLine* last = nullptr;
    for (int k = 0; k < m_numLines; ++k)
    {
        CLine* l = score->GetLine (m_topLine + k);
        if (l == nullptr)
            break;
        for (int j = 0; j < l->m_numStaves; ++j)
            l->CalcStaffExtents (lc, j, bKeep);
        last = l;
    }
    if (last != nullptr)
    {
        // The overflow is read after the staff extents are worked out. On a page of several
        // systems the call below changes nothing, as only a lone system is scaled.
        const int over = last->GetBottomExtent (lc) - GetSystemsHeight();
        if (over > 0)
            SetVerticalScale (lc, over);
    }
    LayoutLines (lc);
    lc.artist->SetGraphics (saved);
}

int CPage::GetLoneSystemDistances() const
{
    const CLine* l = m_numLines == 1 && m_pScore != nullptr ? m_pScore->GetLine (m_topLine) : nullptr;
    if (l == nullptr)
        return 0;
    int s = 0;
    const int firstVisible = l->GetFirstVisibleStaff();
    // The first visible staff is left out: its offset is not a gap between two staves of the
    // system.
    for (int i = 0; i < l->m_numStaves; ++i)
        if (i != firstVisible && StaffShown (l, i))
            s += l->GetStaff (i)->GetVOffset();
    return s;
}

void CPage::SetVerticalScale (const TLayoutContext& lc, int overflow)
{
    if (m_numLines != 1 || m_pScore == nullptr)
        return;
    CLine* l = m_pScore->GetLine (m_topLine);
    if (l == nullptr)
        return;
    const int s = GetLoneSystemDistances();
    // The staff distances have to absorb the whole overflow: a sum of 2000 and an overflow of 500
    // give 1500 / 2000 = 0.75. An overflow as large as the sum cannot be met this way and stores
    // 0, the same as no overflow.
    l->m_vScale = (overflow > 0 && overflow < s) ? (float) (s - overflow) / (float) s : 0.0f;
    LayoutLines (lc);
}

void CPage::ResetStaffSpacing (const TLayoutContext& lc)
{
    if (m_numLines <= 0 || m_pScore == nullptr)
        return;
    SetVerticalScale (lc, 0);
    for (int i = 0; i < m_numLines; ++i)
        if (CLine* l = m_pScore->GetLine (m_topLine + i))
            l->ResetStaffSpacing (-1);
}

namespace
{
// The vertical justification. bWhole: every page, whatever its staves, and a page of one-staff
// systems gives them all its free height (else half, and the staves of each system the rest).
void SpreadPage (const TLayoutContext& lc, CPage& page, bool bOnlyIfOverflow, bool bWhole)
{
    CScore* score = page.m_pScore;
    if (score == nullptr || page.m_numLines <= 0)
        return;
    const int top = page.m_topLine;
    // v counts visible staves, u also the extra staves inside each one. A system with one plain
    // staff and one of two staves, both visible, adds 2 to v and 3 to u.
    int u = 0, v = 0;
    for (int k = 0; k < page.m_numLines; ++k)
    {
        CLine* l = score->GetLine (top + k);
        // a page that names systems the score no longer has is laid out again before use
        if (l == nullptr)
            return;
        u += l->CountVisibleStaves();
        v += l->CountVisibleStaves();
        for (int i = 0; i < l->m_numStaves; ++i)
            u += l->GetStaff (i)->GetNumStaves() - 1;
    }
    if (u < 9 && ! bWhole)
        return;
    const int limit = page.GetSystemsHeight() - 400;
    CLine* last = score->GetLine (top + page.m_numLines - 1);
    int space = limit - last->GetBottomExtent (lc);
    if (space >= 0 && bOnlyIfOverflow)
        return;
    const int systems = page.m_numLines;
    const bool oneStaffEach = v == systems;
    if (systems >= 2)
    {
        // Signed: an overfull page moves its systems up; a share taken as a distance would push
        // them further down past the bottom of the page.
        const int share = bWhole && oneStaffEach ? space : (int) (space / 2.0);
        // With space 1200, 4 systems and 8 visible staves, share is 600 and step 200, which leaves
        // 1200 - 3 * 200 = 600 for the staves. A locked system takes no step, so its part stays in
        // space.
        const int step = (int) (share / (double) (systems - 1));
        for (int k = 1; k < systems; ++k)
        {
            CLine* l = score->GetLine (top + k);
            if (FirstStaffLocked (l))
                continue;
            l->SetVOffset (l->GetVOffset() + step);
            space -= step;
        }
    }
    if ((v == 0 || oneStaffEach) && ! bWhole)
        return;
    const bool staves = v > 0 && ! oneStaffEach;
    // In the example above d is 600 / 8 = 75. The first staff of each system is counted too; its
    // part goes to the system's offset below, except in the top system, which stays where it is.
    const int d = staves ? (int) ((double) space / v) : 0;
    for (int k = 0; k < systems && staves; ++k)
    {
        CLine* l = score->GetLine (top + k);
        for (int i = 1; i < l->m_numStaves; ++i)
        {
            CStaff* s = l->GetStaff (i);
            if (! StaffShown (l, i) || s->IsLocked())
                continue;
            // The floor of 100 keeps a negative d from pushing staves into each other.
            s->SetVOffset (std::max (100, s->GetVOffset() + d));
            for (int m = 0; m < s->GetNumStaves() - 1; ++m)
                s->SetDistance (m, s->GetDistance (m) + 100);
        }
        if (k > 0 && ! FirstStaffLocked (l))
            l->SetVOffset (std::max (100, l->GetVOffset() + d));
    }
    page.LayoutLines (lc);
    // The floors and the added staff distances are not part of the shares above, so the page is
    // measured again and an excess is taken out of the gaps between systems.
    const int over = last->GetBottomExtent (lc) - limit;
    if (over > 0 && systems >= 2)
    {
        const int e = (int) ((double) over / (systems - 1));
        for (int k = 1; k < systems; ++k)
        {
            CLine* l = score->GetLine (top + k);
            if (! FirstStaffLocked (l))
                l->SetVOffset (std::max (100, l->GetVOffset() - e));
        }
    }
    page.LayoutLines (lc);
}
} // namespace

void CPage::JustifyVertically (const TLayoutContext& lc, bool bOnlyIfOverflow) { SpreadPage (lc, *this, bOnlyIfOverflow, false); }

void CPage::FillToFoot (const TLayoutContext& lc)
{
    if (m_pScore == nullptr || m_numLines < 2)
        return;
    // the tallest step from one system's lowest reach to the next one's
    int tallest = 0;
    for (int k = 1; k < m_numLines; ++k)
    {
        const CLine* above = m_pScore->GetLine (m_topLine + k - 1);
        const CLine* l = m_pScore->GetLine (m_topLine + k);
        if (above == nullptr || l == nullptr)
            return;
        tallest = std::max (tallest, l->GetBottomExtent (lc) - above->GetBottomExtent (lc));
    }
    const CLine* last = m_pScore->GetLine (m_topLine + m_numLines - 1);
    const int room = GetContentBottom() - 400 - last->GetBottomExtent (lc);
    // Only a page that is nearly full is filled: with steps of 2500 and 3000, a room of 2000 is
    // spread, while a room of 3000 could hold another system and is left.
    if (room < 0 || room >= tallest)
        return;
    SpreadPage (lc, *this, false, true);
}

int CPage::GetFooterHeight() const
{
    if (m_pScore == nullptr)
        return 0;
    THeaderItem f;
    int h = 0;
    m_pScore->GetHeaderFooter (2, &f);
    if (f.text[0] != 0)
        h += 150 + f.yOffset;
    // f is filled anew here, so the offset added at the end is this footer's. With both texts set
    // and offsets of 20 and 30 the height is 170 + 150 + 30 = 350.
    m_pScore->GetHeaderFooter (3, &f);
    if (f.text[0] != 0)
        h += 150;
    // The second footer's offset moves the whole footer block, so it counts whenever a
    // footer takes room.
    if (h != 0)
        h += f.yOffset;
    return h;
}

int CPage::GetCopyrightHeight() const
{
    if (m_pScore == nullptr)
        return 0;
    TTitleItem t;
    m_pScore->GetTitleItem (3, &t);
    if (m_number != 0 && t.allPages == 0)
        return 0;
    int h = 0;
    for (const auto& line : t.lines)
        if (line[0] != 0)
            h += 150;
    // its offset moves it down; one raised off the foot takes the room up to its top, or the
    // last system would print over it
    return h != 0 ? h + std::abs ((int) t.yOffset) : 0;
}

int CPage::GetFootTextsHeight() const
{
    if (m_pScore == nullptr)
        return 0;
    // A page text standing in the lower half of the page (an edition's note under the music,
    // a line the user put at the foot) keeps the systems above it, as a footer does.
    const int printable = m_pScore->GetPrintableHeight (false);
    // Starting at the foot makes the result 0, not negative, when there is no such text or it
    // stands below the printable height.
    int top = printable;
    for (int i = 0; i < m_pScore->GetNumPageItems(); ++i)
    {
        const CScoreItem* item = m_pScore->GetPageItem (i);
        if (item == nullptr || item->IsDeleted() || ! item->IsPageText())
            continue;
        const auto* t = static_cast<const CPageText*> (item);
        const int v = t->m_vOffset + t->m_repelVOffset;
        if (t->IsOnPage (m_number) && v > printable / 2)
            top = std::min (top, v);
    }
    return printable - top;
}

int CPage::GetSystemsHeight() const
{
    if (m_pScore == nullptr)
        return 0;
    // These parts share the same foot, so the tallest counts and not the sum. Page texts are
    // already in layout units; the other two heights are converted first.
    return m_pScore->GetPrintableHeight (false)
           - std::max (m_pScore->ToLayoutUnits (std::max (GetFooterHeight(), GetCopyrightHeight())), GetFootTextsHeight());
}

int CPage::ScreenYToPage (int y) const
{
    const float px = (float) (y - GetScreenTopMargin());
    // The screen size of one layout unit. Without a score it is 1/16, so 50 pixels below the
    // margin give 800.
    const float one = m_pScore != nullptr ? m_pScore->PageToScreen (1600.0f) / 1600.0f : 1.0f / 16.0f;
    return one > 0.0f ? (int) std::lround (px / one) : 0;
}
