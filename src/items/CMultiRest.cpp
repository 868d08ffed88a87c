#include "items/CMultiRest.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include "formats/CChunkFile.h"
#include "score/CStaff.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "app/AppGlobals.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"

CMultiRest::CMultiRest()
{
    m_status = MULTIREST_OBJ;
    m_length = 26;
    m_flags2 = 0;
    m_pctWidth = 0;
    m_hOffset = 0;
    m_vOffset = 0;
}

void CMultiRest::DragBy (int hitKind, int dx, int dy)
{
    if (hitKind == 1)
    {
        m_vOffset = (int16_t) (m_vOffset + (Has (kShowBelow) ? dy : -dy));
        return;
    }
    const int change = dx / 16;
    const int pct = m_pctWidth + (hitKind == 100 ? change : -change);
    m_pctWidth = (uint8_t) juce::jlimit (10, 100, pct);
}

void CMultiRest::ConvertOld()
{
    CBarItem::ConvertOld();
    if (! gMacFile)
        return;
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
        if (m_flags2 & (1 << b))
            r |= (uint8_t) (1 << (7 - b));
    m_flags2 = r;
    Swap16ArrayUnits (&m_hOffset, 1);
    Swap16ArrayUnits (&m_vOffset, 1);
}

void CMultiRest::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    if (Has (kJazz))
        e.setAttribute ("isJazz", 1);
    if (Has (kShowRange))
        e.setAttribute ("showRange", 1);
    if (Has (kShowBelow))
        e.setAttribute ("showBelow", 1);
    if (Has (kHideMain))
        e.setAttribute ("hideMain", 1);
    e.setAttribute ("endCap", GetEndCap());
    e.setAttribute ("pctWidth", m_pctWidth);
    if (m_hOffset != 0)
        e.setAttribute ("hOffset", m_hOffset);
    if (m_vOffset != 0)
        e.setAttribute ("vOffset", m_vOffset);
}

void CMultiRest::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_flags2 = 0;
    Set (kJazz, e.getBoolAttribute ("isJazz", false));
    Set (kShowRange, e.getBoolAttribute ("showRange", false));
    Set (kShowBelow, e.getBoolAttribute ("showBelow", false));
    Set (kHideMain, e.getBoolAttribute ("hideMain", false));
    m_flags2 = (uint8_t) (m_flags2 | ((e.getIntAttribute ("endCap", 0) & 3) << 3));
    m_pctWidth = (uint8_t) juce::jlimit (0, 255, e.getIntAttribute ("pctWidth", m_pctWidth));
    m_hOffset = (int16_t) juce::jlimit (-32768, 32767, e.getIntAttribute ("hOffset", 0));
    m_vOffset = (int16_t) juce::jlimit (-32768, 32767, e.getIntAttribute ("vOffset", 0));
    SetLength (26);
}

// ---- drawing
void CMultiRest::DrawBetween (const TDrawContext& dc, float x1, float x2, int count, int first, bool whole,
                              const TFontInfo& numberFont)
{
    if (dc.staff == nullptr)
        return;
    // Without the range the count is always shown (the stored flag is left alone).
    const bool hideMain = Has (kHideMain) && Has (kShowRange);
    dc.artist->PushFont();
    const float sp = dc.staff->GetSpaceSize (dc.score, 0);
    const int half = std::max (1, (int) (sp - 1) / 2);
    const int yMid = dc.staff->GetStaffY (dc.page, 0);
    int y1 = yMid, y2 = yMid;
    if (Has (kJazz))
        y1 += (int) sp, y2 -= (int) sp;
    const float xm = (x1 + x2) / 2.0f;

    juce::Path bar;
    bar.startNewSubPath (x1, (float) (y1 - half));
    bar.lineTo (x2, (float) (y2 - half));
    bar.lineTo (x2, (float) (y2 + half));
    bar.lineTo (x1, (float) (y1 + half));
    bar.closeSubPath();
    dc.artist->FillPath (bar);

    const float numDist = (float) dc.staff->PageToPixelsF (dc.score, m_vOffset, 0) + 3.0f * sp;
    // the font's points at the view's (or the printer's) scale, as every other text of the page
    auto useFont = [this, &dc] (const TFontInfo& f, int extraPoints, bool bold) {
        dc.artist->SetFont (f.index, bold ? (f.style | 1) : f.style, PageToPixels (dc.score, (float) (f.size + extraPoints)));
    };
    TFontMetrics fm {};
    if (Has (kShowRange) || whole)
    {
        useFont (numberFont, whole ? 2 : 0, whole);
        dc.artist->GetFontMetrics (fm);
        const float y = Has (kShowBelow) ? (float) yMid - numDist : (float) yMid + numDist + fm.ascent - fm.descent;
        const int lo = first + 1, hi = first + count;
        float x = xm;
        if ((lo < 10 && 10 < hi) || (lo < 100 && 100 < hi))
            x -= sp / 2.0f;
        dc.artist->NumberRight (lo, x - sp, y);
        dc.artist->NumberLeft (hi, x + sp, y);
        const float dashY = y - (fm.ascent - fm.descent) / 2.0f;
        dc.artist->DrawLine (x - sp / 2.0f, dashY, x + sp / 2.0f, dashY, 1.0f);
    }
    if (! hideMain && ! whole)
    {
        useFont (numberFont, 0, false);
        dc.artist->GetFontMetrics (fm);
        const float y = Has (kShowBelow) ? (float) yMid + numDist + fm.ascent - fm.descent : (float) yMid - numDist;
        dc.artist->NumberCenter (count, xm, y);
    }
    if (GetEndCap() != 2)
    {
        const float cw = dc.staff->PageToPixelsF (dc.score, GetCapUnits(), 0);
        dc.artist->FillRectF (x1, (float) y1 - sp, cw, 2.0f * sp);
        dc.artist->FillRectF (x2 - cw / 2.0f, (float) y2 - sp, cw, 2.0f * sp);
    }
    if (whole)
    {
        dc.artist->SetFontSize (PageToPixels (dc.score, 24.0f));
        dc.artist->TextCenter ("Tacet", xm, (float) dc.staff->GetTopLineY (dc.page, 0) - dc.staff->UnitsToScreen16 (dc.score, 0, 2.0f));
    }
    dc.artist->PopFont();
}

// ---- on the page
namespace
{
int RunLength (const CBar* bar) { return std::max (1, (int) bar->m_multiBarAmount); }
} // namespace

bool CMultiRest::FindEndPoints (const CPage* page, const CBar* bar, const CStaff* staff, TPoint& left, TPoint& right)
{
    CScore* const score = bar != nullptr ? bar->m_pScore : nullptr;
    if (score == nullptr || staff == nullptr)
        return false;
    const float sp = staff->GetSpaceSize (score, 0);
    int x1 = bar->GetContentLeft();
    const int lastIndex = std::min (bar->m_number + RunLength (bar) - 1, score->GetNumBars() - 1);
    CBar* last = score->GetBar (lastIndex);
    int x2 = (last != nullptr ? last->GetRight() : bar->GetRight()) - (x1 - bar->GetLeft())
             + (int) score->PageToScreen ((float) bar->m_leftGap);
    x2 -= staff->UnitsToScreen (score, GetCapUnits(), 0) / 2;
    const int pct = m_pctWidth != 0 ? m_pctWidth : score->m_multiRestPct;
    // The inset is the layout's to store; drawing only uses it.
    const int inset = Inset (pct, x2 - x1);
    x1 += inset;
    x2 -= inset;
    const int y = staff->GetStaffY (page, 0);
    left = { x1, Has (kJazz) ? y + (int) sp : y };
    right = { x2, Has (kJazz) ? y - (int) sp : y };
    return true;
}

void CMultiRest::GetEndPoints (const TItemPlace& at, TPoint& left, TPoint& right)
{
    if (! FindEndPoints (at.page, at.bar, at.staff, left, right))
        left = right = {};
}

void CMultiRest::Draw (const TDrawContext& dc)
{
    TPoint a, b;
    if (! FindEndPoints (dc.page, dc.bar, dc.staff, a, b))
        return;
    const int count = RunLength (dc.bar);
    const bool whole = count >= dc.bar->m_pScore->GetNumBars();
    // The score's multi-rest font: the text font, bold and larger.
    TFontInfo font = gDefaultTextFont;
    font.size = (int16_t) (font.size + 4);
    font.style = 1;
    DrawBetween (dc, (float) a.x, (float) b.x, count, dc.bar->m_number, whole, font);
}

TRect CMultiRest::GetRect (const TItemPlace& at)
{
    TPoint a, b;
    if (! FindEndPoints (at.page, at.bar, at.staff, a, b))
        return { 0, 0, 0, 0 };
    const int half = (int) at.staff->GetSpaceSize (at.score, 0) / 2;
    const int top = std::min (a.y, b.y) - half;
    const int bottom = std::max (a.y, b.y) + half;
    return { a.x, top, b.x - a.x, bottom - top };
}

bool CMultiRest::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (IsHidden() && ! IsSelected())
        return false;
    TPoint a, b;
    if (! FindEndPoints (at.page, at.bar, at.staff, a, b))
        return false;
    const int tol = std::max (1, (int) PageToPixels (at.score, 2.0f));
    if (PointsNear (pt, a, tol))
    {
        hit.part = 0;
        return true;
    }
    if (PointsNear (pt, b, tol))
    {
        hit.part = 100;
        return true;
    }
    const float sp = at.staff->GetSpaceSize (at.score, 0);
    const int t = std::max (2, (int) sp - 1);
    if (pt.x >= a.x && pt.x <= b.x && b.x > a.x)
    {
        const int yLine = a.y + (b.y - a.y) * (pt.x - a.x) / (b.x - a.x);
        if (std::abs (pt.y - yLine) <= t)
        {
            hit.part = 1;
            return true;
        }
    }
    const float numDist = at.staff->PageToPixelsF (at.score, m_vOffset, 0) + 3.0f * sp;
    const int yMid = at.staff->GetStaffY (at.page, 0);
    const int ny = Has (kShowBelow) ? yMid + (int) (numDist + sp) : yMid - (int) (numDist + sp / 2.0f);
    if (std::abs (pt.x - at.bar->GetCenterX()) <= (int) sp && std::abs (pt.y - ny) <= (int) sp)
    {
        hit.part = 1;
        return true;
    }
    return false;
}

