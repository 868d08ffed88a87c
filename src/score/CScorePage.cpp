// Paper, margins and printable area in page, layout and view units; zoom and page options.
#include "app/AppGlobals.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CStaff.h"

namespace
{
constexpr int kScrollPageExtra = 2400; // two inches below the scroll-mode system
} // namespace

float CScore::ToLayoutUnitsF (float v) const { return v * 100.0f / (float) m_printPct; }

namespace
{
int Conv (const CScore& s, int v, bool raw) { return raw ? v : s.ToLayoutUnits (v); }

// Lowest page-unit y of the scroll-mode system, its items left out.
int ScrollPageHeight (const CScore& s)
{
    const CStaff* last = s.m_scrollLine.GetStaff (0x7fff);
    return (last != nullptr ? last->GetBottomUnits() : 0) + kScrollPageExtra;
}

// The definition of a linked part score: its main score's current part; null for a main
// score or when the main score has no such part.
TPartInfo* LinkedPartInfo (const CScore& s)
{
    const CScore* main = s.m_pMainScore;
    if (main == nullptr || main == &s || main->m_pParts == nullptr)
        return nullptr;
    const int i = main->m_curPart;
    return i >= 0 && i < (int) main->m_pParts->size() ? &(*main->m_pParts)[(size_t) i] : nullptr;
}
} // namespace

int CScore::GetPageWidth (bool raw) const
{
    if (m_bScrollMode)
        return m_scrollWidth;
    return Conv (*this, m_bLandscape ? m_paperHeight : m_paperWidth, raw);
}

int CScore::GetPageHeight (bool raw) const
{
    if (m_bScrollMode)
        return ScrollPageHeight (*this);
    return Conv (*this, m_bLandscape ? m_paperWidth : m_paperHeight, raw);
}

int CScore::GetTopMargin (bool raw) const { return Conv (*this, m_marginTop, raw); }
int CScore::GetLeftMargin (bool raw) const { return Conv (*this, m_marginLeft, raw); }
int CScore::GetBottomMargin (bool raw) const { return Conv (*this, m_marginBottom, raw); }
int CScore::GetRightMargin (bool raw) const { return Conv (*this, m_marginRight, raw); }

int CScore::GetPrintableWidth (bool raw) const
{
    if (m_bScrollMode)
        return m_scrollWidth;
    return GetPageWidth (raw) - GetLeftMargin (raw) - GetRightMargin (raw);
}

int CScore::GetPrintableHeight (bool raw) const
{
    if (m_bScrollMode)
        return ScrollPageHeight (*this);
    return GetPageHeight (raw) - GetTopMargin (raw) - GetBottomMargin (raw);
}

namespace
{
// A margin in view pixels: to the screen first, then through the print scale, truncated once.
int M (const CScore& s, int margin) { return (int) (s.PageToScreen ((float) margin) * 100.0f / (float) s.m_printPct); }
} // namespace

int CScore::GetScreenPageWidth() const
{
    if (m_bScrollMode)
        return m_scrollWidth;
    return (int) PageToScreen ((float) ToLayoutUnits (m_bLandscape ? m_paperHeight : m_paperWidth));
}

int CScore::GetScreenPageHeight() const
{
    const int h = m_bScrollMode ? ScrollPageHeight (*this) : ToLayoutUnits (m_bLandscape ? m_paperWidth : m_paperHeight);
    return (int) PageToScreen ((float) h);
}

int CScore::GetScreenTopMargin() const { return M (*this, m_marginTop); }
int CScore::GetScreenLeftMargin() const { return M (*this, m_marginLeft); }
int CScore::GetScreenBottomMargin() const { return M (*this, m_marginBottom); }
int CScore::GetScreenRightMargin() const { return M (*this, m_marginRight); }

int CScore::GetScreenPrintableWidth() const
{
    return GetScreenPageWidth() - GetScreenLeftMargin() - GetScreenRightMargin();
}

int CScore::GetScreenPageLeftMargin (int page) const
{
    return (m_marginType == 1 && (page & 1) != 0) ? GetScreenRightMargin() : GetScreenLeftMargin();
}

void CScore::SetZoom (int percent)
{
    if (m_bScrollMode)
        m_scrollZoomPct = (int16_t) percent;
    else
    {
        m_zoomPct = (int16_t) percent;
        // A linked part keeps its zoom in its definition, so showing it again restores it.
        if (TPartInfo* part = LinkedPartInfo (*this))
            part->m_viewPct = percent;
    }
}

void CScore::SetPrintPct (int percent, const TLayoutContext* relayout)
{
    if (percent == m_printPct)
        return;
    m_printPct = (int16_t) percent;
    if (relayout == nullptr)
        return;
    const TLayoutContext& lc = *relayout;
    // the pages are laid out in page mode; scroll mode is entered again afterwards
    const bool scroll = m_bScrollMode;
    if (scroll)
        SetScrollMode (lc, false, true);
    Relayout (lc);
    FormatPages (lc, true, false, nullptr);
    if (scroll)
        SetScrollMode (lc, true, true);
}

void CScore::SetLandscape (bool on, const TLayoutContext* relayout)
{
    if (on == m_bLandscape)
        return;
    m_bLandscape = on;
    if (relayout != nullptr)
    {
        Relayout (*relayout);
        FormatPages (*relayout, true, false, nullptr);
        DocumentHost().ApplyZoom (*this);
    }
}

void CScore::GetPrintSettings (TPrintSettings* out) const
{
    if (out == nullptr)
        return;
    if (m_pMainScore == nullptr || m_pMainScore == this)
        *out = m_printer;
    // A linked part prints with its definition's settings; without one nothing is copied.
    else if (const TPartInfo* part = LinkedPartInfo (*this))
        *out = part->m_printer;
}

void CScore::SetPrintSettings (const TPrintSettings& p)
{
    if (m_pMainScore == nullptr || m_pMainScore == this)
        m_printer = p;
    else if (TPartInfo* part = LinkedPartInfo (*this))
        part->m_printer = p;
}
