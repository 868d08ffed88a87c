#include "score/CBar.h"
#include <algorithm>
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

namespace
{
bool StaffShown (CScore* score, CLine* line, int i)
{
    CStaff* st = line->GetStaff (i);
    CTrack* tr = score->GetTrack (i);
    return st != nullptr && st->IsVisibleFlag() && (tr == nullptr || ! tr->IsHiddenInScore());
}

bool InBox (TPoint pt, int x, int y, int w, int h) { return pt.x >= x && pt.x < x + w && pt.y >= y && pt.y < y + h; }
} // namespace

bool CBar::PtInItem (TPoint pt)
{
    gHitInfo.bar = this;
    gHitInfo.item = this;
    CScore* score = m_pScore;
    CLine* line = m_pLine;
    if (score == nullptr || line == nullptr)
        return false;
    SetCurrent();
    auto hit = [&] (int kind, int part, bool trackZero) {
        gHitInfo.kind = kind;
        gHitInfo.part = part;
        if (trackZero)
            gHitInfo.trkBar = score->GetTrkBar (0, m_number);
        return true;
    };
    // The break mark at the right edge of a measure.
    auto breakBox = [&] (CBar* b) {
        const int s = (int) score->PageToScreen (100.0f);
        const int y = (int) ((float) line->GetTopY() - PageToPixels (20.0f) - (float) (s / 2));
        return InBox (pt, b->GetRight() - (int) (1.5f * (float) s), y, (int) (1.5f * (float) s), s);
    };

    if (IsHidden())
    {
        if (m_lineBreak != 0 && breakBox (this))
            return hit (6, 0, false);
    }
    else
    {
        const int tolerance = std::max (1, (int) PageToPixels (2.0f));
        for (int i = 0; i < line->m_numStaves; ++i)
            if (StaffShown (score, line, i)
                && PointsNear (pt, TPoint { GetRight(), line->GetStaff (i)->GetTopLineY (-1) }, tolerance))
                return hit (0, i, true);
        if (m_makeSystem != 0)
        {
            CBar* last = score->GetBar (line->m_firstBar + line->m_numBars - 1);
            if (last != nullptr && breakBox (last))
                return hit (6, 0, false);
        }
        if (m_lineBreak != 0 && breakBox (this))
            return hit (6, 0, false);
        if (GetLeftType() == 2 || GetLeftType() == 9)
        {
            const int first = line->GetFirstVisibleStaff();
            CStaff* st = line->GetStaff (first);
            const int top = st->GetTopLineY (-1);
            if (InBox (pt, GetLeft(), top, (int) st->GetSpaceSize (0), st->GetBottomLineY (-1) - top))
                return hit (8, 0, true);
        }
    }
    SetCurrent();
    return false;
}

void CBar::DragBarlineBy (int d, bool bControl)
{
    CLine* line = m_pLine;
    if (line == nullptr || m_pScore == nullptr || m_bcWidth + d < 100)
        return;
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
    line->Justify();
}
