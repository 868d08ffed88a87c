#include "score/CLine.h"
#include "score/CPage.h"
#include "score/ScoreGlobals.h"

int CLine::GetKeyX() const
{
    const int x = m_xPos + m_startGap + m_clefWidth;
    return gPage != nullptr ? gPage->PageXToScreen (x) : x;
}

int CLine::GetMeterX() const
{
    const int x = m_xPos + m_startGap + m_clefWidth + m_keyWidth;
    return gPage != nullptr ? gPage->PageXToScreen (x) : x;
}

#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/PageDrawState.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"

namespace
{
bool LineStaffShown (CScore* score, const CLine* line, int i)
{
    CStaff* st = line->GetStaff (i);
    CTrack* tr = score->GetTrack (i);
    return st != nullptr && st->IsVisibleFlag() && (tr == nullptr || ! tr->IsHiddenInScore());
}
} // namespace

void CLine::Draw()
{
    CScore* score = m_pScore;
    if (score == nullptr || m_pStaves == nullptr)
        return;
    const int m = (int) score->PageToScreen ((float) m_maxSpacing);
    TRect C = gClipRect;
    C.x -= 4 * m;
    C.y -= 4 * m;
    C.w = std::max (0, C.w + 8 * m);
    C.h = std::max (0, C.h + 8 * m);
    gScore = score;
    gLine = this;
    gPage = score->GetPage (m_pageNumber);
    if (score->m_bLeftEdge)
        DrawLeftEdge();
    gStaff = GetStaff (0);
    gTrack = score->GetTrack (0);
    gBar = GetFirstBar();
    if (gStaff != nullptr)
        gArtist->UseMusicFont (-1, gStaff->GetMusicFontSize (0));
    for (int i = 0; i < m_numStaves; ++i)
    {
        CStaff* st = GetStaff (i);
        CTrack* tr = score->GetTrack (i);
        if (st == nullptr)
            continue;
        st->m_flags &= (uint16_t) ~1;
        gArtist->SetColorIndex (0);
        if (! ((st->IsVisibleFlag() || score->IsScrollMode()) && (tr == nullptr || ! tr->IsHiddenInScore())))
            continue;
        TRect r = st->GetRect();
        r.x -= 2 * m;
        r.y -= 2 * m;
        r.w = std::max (0, r.w + 4 * m);
        r.h = std::max (0, r.h + 4 * m);
        if (MeetsClip (r, C))
            st->m_flags |= 1;
        if ((st->m_flags & 1) == 0)
            continue;
        gStaff = st;
        st->Draw();
        DrawStartSymbols (st);
    }
}

void CLine::DrawLeftEdge()
{
    CScore* score = m_pScore;
    const float s = score->PageToScreen ((float) m_maxSpacing);
    const int x = gPage != nullptr ? gPage->PageXToScreen (m_xPos) : m_xPos;
    int first = -1, last = -1;
    for (int i = 0; i < m_numStaves; ++i)
        if (LineStaffShown (score, this, i))
        {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        first = last = 0;
    int top = GetStaff (first)->GetTopLineY (-1);
    const int bottom = GetStaff (last)->GetBottomLineY (-1);
    top = std::min (top, bottom);
    int h = bottom - top;
    const float t = PageToPixelsF (gEngraver.barLineUnits);
    int y = top;
    int k = 0;
    if ((GetStaff (0)->m_flags & CStaff::kDrawBarline) == 0)
    {
        while (k + 1 < m_numStaves)
        {
            ++k;
            const int y2 = GetStaff (k)->GetTopLineY (-1);
            h = std::max (0, h - (y2 - y));
            y = y2;
            if ((GetStaff (k)->m_flags & CStaff::kDrawBarline) != 0)
                break;
        }
    }
    const bool scroll = score->IsScrollMode();
    const bool drawsBarline = (GetStaff (k)->m_flags & CStaff::kDrawBarline) != 0;
    if (scroll
        || (drawsBarline && gClipRect.x - (int) s < x && x < gClipRect.x + gClipRect.w + (int) s))
        gArtist->DrawBarline (0, 0, (float) x, (float) y, (float) (y + h), t);
}

bool CLine::DrawStartSymbols (CStaff* staff)
{
    if (m_pScore->IsScrollMode())
        return false;
    if ((staff->m_flags & CStaff::kShowMeter) != 0)
        if (CBar* first = GetFirstBar())
        {
            const int x = GetMeterX();
            for (int s = 0; s < staff->GetNumStaves(); ++s)
                staff->DrawMeter (x, s, &first->m_meter, &first->m_hollywood);
        }
    return true;
}
