// Scroll mode: the score shown as one endless system on one page. The score's own scroll-mode
// page and system stand in for the page and system arrays, which keep their last layout.
#include "score/CScore.h"
#include "score/CDocumentHost.h"
#include <algorithm>
#include "app/Helpers.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CPageItemArray.h"
#include "score/CStaff.h"
#include "score/TLayoutContext.h"

namespace
{
constexpr int kScrollEndRoom = 4800;   // page units after the last measure
constexpr int kRestUnitWidth = 300;    // per measure of a multi-measure rest
constexpr int kLongRestWidth = 3000;   // a rest of more than 10 measures

// Row offsets and clefs edited in scroll mode flow back into the page layout.
void TakeStaffRows (CStaff& dst, const CStaff& src)
{
    std::copy (std::begin (src.m_clefs), std::end (src.m_clefs), std::begin (dst.m_clefs));
    std::copy (std::begin (src.m_lyricOffsets), std::end (src.m_lyricOffsets), std::begin (dst.m_lyricOffsets));
    std::copy (std::begin (src.m_dynamicOffsets), std::end (src.m_dynamicOffsets), std::begin (dst.m_dynamicOffsets));
    std::copy (std::begin (src.m_chordVOffsets), std::end (src.m_chordVOffsets), std::begin (dst.m_chordVOffsets));
    dst.m_slashSPos = src.m_slashSPos;
    dst.m_timeCodeVOffset = src.m_timeCodeVOffset;
}
// The scroll-mode page and system become copies of page 0 and system 0, holding every measure.
void CopyFirstPageAndSystem (CScore& s)
{
    s.m_scrollPage = s.Pages()[0];
    s.m_scrollPage.m_isBlank = 0;
    s.m_scrollPage.m_topLine = 0;
    s.m_scrollPage.m_numLines = 1;
    s.m_scrollLine.Assign (s.Lines()[0]);
    s.m_scrollLine.m_firstBar = 0;
    s.m_scrollLine.m_numBars = s.GetNumBars();
}
} // namespace

void CScore::SyncScrollPage()
{
    if (m_bScrollMode || IsEmpty() || m_pPages->size() == 0 || m_pLines->size() == 0)
        return;
    CopyFirstPageAndSystem (*this);
}

int CScore::CalcScrollWidth()
{
    const int maxSpacing = m_scrollLine.m_maxSpacing > 0 ? m_scrollLine.m_maxSpacing : 100;
    const CBar* first = GetBar (0);
    int width = first != nullptr ? first->m_xPos - m_scrollLine.m_xPos : 0;
    for (int i = 0; i < GetNumBars(); ++i)
    {
        const CBar* bar = GetBar (i);
        if (bar->IsHidden() && bar->m_multiBarAmount <= 0)
            continue; // covered by a multi-measure rest, which counts for it
        int w;
        if (bar->m_multiBarAmount > 0)
            w = bar->m_multiBarAmount > 10 ? kLongRestWidth : kRestUnitWidth * bar->m_multiBarAmount;
        else
            w = bar->m_bcWidth + bar->m_leftGap + bar->m_rightGap;
        width += MulDiv (w, 100, maxSpacing);
    }
    return width + kScrollEndRoom;
}

bool CScore::SetScrollMode (const TLayoutContext& lc, bool on, bool redraw)
{
    const bool was = m_bScrollMode;
    if (was == on)
        return was;
    const bool hasContent = GetNumBars() > 0 || GetNumTracks() > 0;
    if (on)
    {
        // nothing to show as one system without a page and a system to copy
        if (! hasContent || m_pPages->size() == 0 || m_pLines->size() == 0)
            return was;
        CopyFirstPageAndSystem (*this);
        m_bScrollMode = true;
        m_cursor.m_bScrollMode = 1;
        for (int i = 0; i < m_scrollLine.m_numStaves; ++i)
            if (CStaff* st = m_scrollLine.GetStaff (i))
                st->m_flags |= CStaff::kVisible;
        Renumber (false);
        m_scrollLine.CalcStartSymbols (lc);
        m_scrollLine.LayoutStaves();
        Recalc (lc);
        m_scrollWidth = CalcScrollWidth();
        m_scrollLine.m_xPos = 0;
        m_scrollLine.m_hOffset = 0;
        m_scrollLine.m_width = GetPrintableWidth (false) + m_scrollLine.m_endHOffset - m_scrollLine.m_xPos;
    }
    else
    {
        if (m_pLines->size() > 0)
        {
            CLine& first = (*m_pLines)[0];
            for (int t = 0; t < GetNumTracks(); ++t)
            {
                CStaff* dst = first.GetStaff (t);
                const CStaff* src = m_scrollLine.GetStaff (t);
                if (dst != nullptr && src != nullptr)
                    TakeStaffRows (*dst, *src);
            }
        }
        m_bScrollMode = false;
        m_cursor.m_bScrollMode = 0;
        Renumber (false);
        Recalc (lc);
    }
    if (hasContent)
    {
        Relayout (lc);
        // page-anchored items keep their pages whichever view lays the score out
        std::unique_ptr<CItemArray> items;
        if (m_pPageItems != nullptr)
            items = m_pPageItems->Clone();
        FormatPages (lc, redraw, false, nullptr);
        if (items != nullptr)
            m_pPageItems->AssignFrom (*items);
    }
    ValidateCurrent();
    if (redraw && DocumentHost().IsShown (*this) && DocumentHost().ShowInPageView (this))
    {
        SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, m_cursor.m_bar, -1);
        DocumentHost().ScrollPageView (m_cursor.m_track, m_cursor.m_bar, m_cursor.m_staffRow, -1);
    }
    return was;
}
