/*
 * Paints a page through dc.artist: the margin frame, then the systems with their bars, then the
 * items put aside on the way, and last the titles and page items. Draw works on a copy of the
 * caller's context, widens its clip and hands a further copy to each system. For a system it first
 * finds out what the clip touches, marks that in bit 0 of the staff flags, and then draws its bars
 * in full or in part.
 */
#include "items/CText.h"
#include "score/CDocumentHost.h"
#include "score/CPage.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "score/CBarItem.h"

namespace
{
constexpr int kSystemDividerGlyph = 0xE007;

// Grows the clip by 4 * m on each side for sign 1 and shrinks it for sign -1: with m = 10, x 100
// and w 200 become 60 and 280.
void WidenClip (TRect& clip, int m, int sign)
{
    clip.x -= sign * 4 * m;
    clip.y -= sign * 4 * m;
    clip.w = std::max (0, clip.w + sign * 8 * m);
    clip.h = std::max (0, clip.h + sign * 8 * m);
}
} // namespace

TRect CPage::GetPrintableRect() const
{
    if (m_pScore == nullptr)
        return { 0, 0, 0, 0 };
    return { GetScreenLeftEdge(), GetScreenTopMargin(), (int) m_pScore->PageToScreen ((float) GetPrintableWidth()),
             (int) m_pScore->PageToScreen ((float) GetPrintableHeight()) };
}

void CPage::DrawSeparators (const TDrawContext& dc, CLine& previous, CLine& line)
{
    CScore* score = m_pScore;
    if (score == nullptr || score->IsScrollMode() || ! (score->m_bSeparations || score->m_separationsRight))
        return;
    const float s = score->ScaleToScreenF ((float) dc.musicFont.size);
    const int T = line.GetTopY(), B = previous.GetBottomY();
    // Midway between the two systems, lowered by half the glyph size: B = 100, T = 160 and s = 40
    // give 160 - 30 + 20 = 150.
    const float y = (float) (T - (T - B) / 2 + (int) (s / 2.0f));
    dc.artist->UseMusicFont (-1, s);
    const int w = dc.artist->GetGlyphWidth (kSystemDividerGlyph);
    const TRect R = GetPrintableRect();
    // the mark hugs the system's edge but never leaves the printable area
    if (score->m_bSeparations)
        dc.artist->DrawGlyph (kSystemDividerGlyph, (float) (std::max (line.GetLeft(), R.x + w) - w), y);
    if (score->m_separationsRight)
        dc.artist->DrawGlyph (kSystemDividerGlyph, (float) std::min (line.GetRight(), R.x + R.w - w), y);
}

void CPage::DrawMarginFrame (const TDrawContext& dc)
{
    CScore* score = m_pScore;
    if (score == nullptr || dc.IsPrinting() || score->IsScrollMode() || ! score->m_bShowMargins)
        return;
    const int zoom = score->GetZoom();
    const int e = zoom <= 100 ? 2 : zoom <= 200 ? 1 : 0;
    const TRect R = GetPrintableRect();
    const int r[4] = { R.x, R.y, R.w + e, R.h };
    dc.artist->SetColorIndex (12);
    dc.artist->FrameRect (r, 1.0f);
    dc.artist->SetColorIndex (0);
}

void CPage::DrawPageItems (const TDrawContext& dc)
{
    CScore* score = m_pScore;
    if (score != nullptr && m_isBlank == 0)
    {
        // Scroll mode leaves out the titles but keeps the instrument names; a blank page has
        // neither, yet its page items are still drawn below.
        if (! score->IsScrollMode())
            DrawTitlePage (dc);
        DrawInstrumentNames (dc);
    }
    if (score != nullptr && ! score->IsScrollMode())
    {
        for (int i = 0; i < score->GetNumPageItems(); ++i)
        {
            CScoreItem* item = score->GetPageItem (i);
            if (item == nullptr || item->IsDeleted())
                continue;
            const bool here = item->IsPageText() ? static_cast<CPageText*> (item)->IsOnPage (m_number)
                                                 : item->GetPageNumber() == m_number;
            if (here)
                item->Draw (dc);
        }
        if (m_pOverlayItem != nullptr)
            m_pOverlayItem->Draw (dc);
    }
}

void CPage::Draw (const TDrawContext& outer)
{
    TDrawContext dc = outer;
    dc.page = this;
    dc.line = nullptr;
    dc.bar = nullptr;
    dc.staff = nullptr;
    dc.trkBar = nullptr;
    DrawMarginFrame (dc);
    dc.artist->SetColorIndex (0);
    m_footerFontSize = 0;
    CScore* score = m_pScore;
    // A score without tracks or bars has no systems to draw, but its titles and page items still
    // appear.
    if (score == nullptr || score->GetNumTracks() == 0 || score->GetNumBars() == 0)
    {
        DrawPageItems (dc);
        return;
    }
    if (m_isBlank == 0 && m_numLines > 0)
    {
        CLine* const top = score->GetLine (m_topLine);
        if (top == nullptr)
            return;
        std::vector<TDeferredItem> deferred;
        dc.deferred = &deferred;
        dc.artist->UseMusicFont (-1, -1);
        dc.stemWidth = score->ScaleToScreenF ((float) dc.engraver->stemLineUnits) / 16.0f;
        dc.artist->m_stemWidth = dc.stemWidth;

        // The top system's spacing widens the clip for the whole page; the tests below use this
        // wider clip.
        const int m = top->GetScreenMaxSpacing();
        WidenClip (dc.clip, m, 1);
        for (int l = 0; l < m_numLines; ++l)
        {
            CLine* line = score->GetLine (m_topLine + l);
            if (line == nullptr)
                break;
            TDrawContext lc = dc;
            lc.line = line;
            lc.staff = line->GetStaff (-32767);
            if (l > 0)
                DrawSeparators (lc, *score->GetLine (m_topLine + l - 1), *line);
            TRect area = line->GetRect();
            // Stretches the rectangle to the view's left edge, so a repaint left of the system
            // counts as touching it: x 60 and w 500 become 0 and 560.
            area.w = std::max (0, area.x + area.w);
            area.x = 0;
            bool inClip = MeetsClip (area, dc.clip);
            for (int b = 0; ! inClip && b < line->m_numBars; ++b)
                if (CTrkBar* tb = score->GetTrkBar (0, line->m_firstBar + b))
                    inClip = tb->m_ossiaAbove > 0 || tb->m_ossiaBelow > 0;
            if (inClip)
            {
                for (int j = 0; j < line->m_numStaves; ++j)
                {
                    CStaff* st = line->GetStaff (j);
                    CTrack* tr = score->GetTrack (j);
                    // Cleared first, so that a mark from an earlier draw does not last on a staff
                    // that is now hidden or outside the clip.
                    st->m_flags &= (uint16_t) ~1;
                    if (st->IsVisibleFlag() && (tr == nullptr || ! tr->IsHiddenInScore()))
                    {
                        TRect r = st->GetRect (dc.page);
                        const int h = st->GetHeight (dc.page, -1);
                        // Adds the staff's height above and below: with y 200 and both heights 32,
                        // the tested range is 168 to 264.
                        r.y -= h;
                        r.h = std::max (0, r.h + 2 * h);
                        if (MeetsClip (r, dc.clip))
                            st->m_flags |= 1;
                    }
                }
                line->Draw (lc);
            }
            else
            {
                // The system itself is not drawn on this path, but a repaint in the room next to
                // it can still need its bars: one staff is then marked and inClip set, which lets
                // the bar loop below draw them.
                for (int j = 0; j < line->m_numStaves; ++j)
                    line->GetStaff (j)->m_flags &= (uint16_t) ~1;
                TRect band { 0, 0, 0, 0 };
                // the room over the first system, from the page's top, holds its chord frames,
                // endings and navigation marks: a repaint there (a menu closed over it) draws them
                if (l == 0 && MeetsClip ({ area.x, 0, area.w, std::max (0, area.y) }, dc.clip))
                {
                    line->GetStaff (-32767)->m_flags |= 1;
                    inClip = true;
                }
                if (l == 0 && l + 1 < m_numLines)
                {
                    const int nextTop = score->GetLine (m_topLine + 1)->GetTopY();
                    // Reaches from the first system's top to the next one's; min and abs keep the
                    // height from going negative if the next lies higher. Later systems test the
                    // gap above them instead.
                    band = { area.x, std::min (area.y, nextTop), area.w, std::abs (nextTop - area.y) };
                    if (MeetsClip (band, dc.clip))
                    {
                        line->GetStaff (0x7fff)->m_flags |= 1;
                        inClip = true;
                    }
                }
                else if (l > 0)
                {
                    // the whole room between the systems, however tall
                    const int previousBottom = score->GetLine (m_topLine + l - 1)->GetBottomY();
                    // With previousBottom 300 and area.y 360 the band is 60 tall, or area.h if
                    // that is more.
                    band = { area.x, previousBottom, area.w, std::max (area.h, area.y - previousBottom) };
                    if (MeetsClip (band, dc.clip))
                    {
                        line->GetStaff (-32767)->m_flags |= 1;
                        inClip = true;
                    }
                }
            }
            for (int b = 0; b < line->m_numBars; ++b)
            {
                CBar* bar = score->GetBar (line->m_firstBar + b);
                if (bar == nullptr)
                    break;
                const int x1 = bar->GetLeft(), x2 = bar->GetRight();
                // A bar with m_maxCrossBar set is drawn in full wherever the clip is. Others need
                // inClip and either a horizontal overlap or an m_underEndingBar other than -1.
                // Mere contact is no overlap: for a clip from 100 to 200, a bar from 200 to 300
                // gets one of the narrower calls.
                if (bar->m_maxCrossBar != 0
                    || (inClip && ((x1 < dc.clip.x + dc.clip.w && x2 > dc.clip.x) || bar->m_underEndingBar != -1)))
                    bar->Draw (lc);
                else if (score->IsScrollMode())
                    bar->DrawEndingInRect (lc, dc.clip);
                else
                    bar->DrawItemsInRect (lc, dc.clip);
            }
            if (DocumentHost().CurrentTool().insertController != -1)
                line->DrawControllerData (lc);
        }
        dc.clip = outer.clip;

        // Cleared before the replay, so an item drawn now finds no list to join and the vector
        // does not grow while the loop walks it.
        dc.deferred = nullptr;
        for (const auto& d : deferred)
        {
            auto* bi = dynamic_cast<CBarItem*> (d.pItem);
            // Uses the narrowest place recorded with the item: its track's bar, else the bar, else
            // the page alone.
            TDrawContext ic = d.pTrkBar != nullptr ? InTrkBar (dc, *d.pTrkBar) : d.pBar != nullptr ? InBar (dc, *d.pBar) : dc;
            // Set on screen only, for a bar item of an inactive voice or a hidden one that is not
            // selected.
            ic.drawHidden = ! dc.IsPrinting() && bi != nullptr
                            && (! score->IsActiveVoice (bi->GetVoice()) || (bi->IsHidden() && ! bi->IsSelected()));
            d.pItem->Draw (ic);
        }
    }
    DrawPageItems (dc);
}
