/*
 * Paints page scales along one edge of the score view. The page layout is read afresh from
 * gScoreView at each paint, and only the direction and the mark are kept here. paint works out the
 * pixel step, finds the panes in view and has DrawScale draw one scale per pane, with the lengths
 * of the minor marks coming from MarkLength.
 */
#include "views/CRuler.h"
#include "score/CScore.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"

namespace
{
const juce::Colour kBackground (0xffd3d3d3);
const juce::Colour kMarks (0xff555555);
const juce::Colour kBorder (0xffb0b0b0);
constexpr float kInch = 1200.0f;      // page units
// 1200 / 2.54, so both units measure the same page.
constexpr float kCentimetre = 472.44f;
} // namespace

CRuler::CRuler (bool horizontal) : m_bHorizontal (horizontal) { setInterceptsMouseClicks (false, false); }

// The finer the division, the shorter the mark. In inches the half (j = 8) gets 10 pixels, the
// quarters (4 and 12) 8, the other even steps 6 and the odd ones 4. In centimetres the half is j =
// 4, with 8 pixels.
int CRuler::MarkLength (int j, bool centimetres)
{
    if ((j & 1) != 0)
        return 4;
    if (centimetres)
        return j == 4 ? 8 : 6;
    if (j == 8)
        return 10;
    return j == 4 || j == 12 ? 8 : 6;
}

void CRuler::DrawScale (juce::Graphics& g, int origin, int length, float step, bool centimetres, int t) const
{
    const int steps = centimetres ? 8 : 16;
    const float across = (float) t;
    const auto line = [&] (int pos, float from, float to)
    {
        if (pos < t)
            return; // the corner where the rulers meet
        if (m_bHorizontal)
            g.drawVerticalLine (pos, from, to);
        else
            g.drawHorizontalLine (pos, from, to);
    };
    // Positions are multiplied out from the origin and not summed up, so rounding does not build
    // up along the page. With a step of 6 pixels and 16 steps, the unit lines fall at 0, 96 and
    // 192.
    for (int k = 0; (float) (k * steps) * step < (float) length; ++k)
    {
        const int major = origin + (int) ((float) (k * steps) * step);
        line (major, 0.0f, across);
        // The zero line has no number, and a number is left out together with a line hidden in the
        // corner.
        if (k > 0 && major >= t)
        {
            if (m_bHorizontal)
                g.drawSingleLineText (juce::String (k), major + 2, 8);
            else
                g.drawSingleLineText (juce::String (k), 11, major - 1, juce::Justification::right);
        }
        for (int j = 1; j < steps; ++j)
        {
            const float d = (float) (k * steps + j) * step;
            // The last unit is usually cut short by the page's edge; one pixel of slack lets a
            // mark on the edge itself be drawn.
            if (d > (float) (length + 1))
                break;
            line (origin + (int) d, across - (float) MarkLength (j, centimetres), across);
        }
    }
}

void CRuler::paint (juce::Graphics& g)
{
    g.fillAll (kBackground);
    g.setFont (10.0f);
    const int t = m_bHorizontal ? getHeight() : getWidth();
    const int extent = m_bHorizontal ? getWidth() : getHeight();
    CScore* s = gScoreView != nullptr ? gScoreView->GetScore() : nullptr;
    g.setColour (kMarks);
    if (s != nullptr)
    {
        // The choice of unit is taken from the main score if this score has one, otherwise from
        // the score itself.
        CScore* main = s->GetMainScore() != nullptr ? s->GetMainScore() : s;
        const bool cm = main->m_numberSystem == 1;
        // Pixels per minor step: an inch that takes 96 pixels on screen gives 96 / 16 = 6.
        const float step = s->PageToScreen (s->ToLayoutUnitsF (cm ? kCentimetre : kInch)) / (cm ? 8.0f : 16.0f);
        const int length = m_bHorizontal ? s->GetScreenPageWidth() : s->GetScreenPageHeight() + 2;
        // With a step of 0 the loop over the units in DrawScale would never end.
        if (step > 0.0f)
        {
            // only the panes in view: they are ordered along the layout's axis
            const juce::Point<int> offset = getLocalPoint (gScoreView, juce::Point<int>());
            auto* port = gScoreView->findParentComponentOfClass<juce::Viewport>();
            const juce::Rectangle<int> area = port != nullptr ? port->getViewArea() : gScoreView->getLocalBounds();
            const int n = gScoreView->GetNumPanes();
            CPagePane* first = gScoreView->GetPagePane (0);
            CPagePane* second = gScoreView->GetPagePane (1);
            // The panes run across when the second lies to the right of the first; fewer than two
            // panes count as across.
            const bool across = first == nullptr || second == nullptr || second->getX() > first->getX();
            const auto before = [&area, across] (CPagePane* p)
            { return p != nullptr && (across ? p->getRight() <= area.getX() : p->getBottom() <= area.getY()); };
            // Binary search for the first pane that does not end before the visible area. It
            // relies on the panes lying in page order along the layout's axis.
            int lo = 0, hi = n;
            while (lo < hi)
            {
                const int mid = (lo + hi) / 2;
                if (before (gScoreView->GetPagePane (mid)))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            for (int i = lo; i < n; ++i)
            {
                CPagePane* pane = gScoreView->GetPagePane (i);
                // As the panes are in order, the first one out of view ends the drawing.
                if (pane == nullptr || ! pane->getBounds().intersects (area))
                    break;
                // The offset turns the score view's coordinates into the ruler's, so the scales
                // move with scrolling.
                const int origin = (m_bHorizontal ? pane->getX() + offset.x : pane->getY() + offset.y);
                DrawScale (g, origin, length, step, cm, t);
            }
        }
    }
    if (m_mark >= 0)
    {
        if (m_bHorizontal)
            g.drawVerticalLine (m_mark + t + 3, 0.0f, (float) t);
        else
            g.drawHorizontalLine (m_mark + t + 3, 0.0f, (float) t);
    }
    if (m_bHorizontal)
        g.drawVerticalLine (0, 0.0f, (float) t);
    else
        g.drawHorizontalLine (0, 0.0f, (float) t);
    g.setColour (kBorder);
    if (m_bHorizontal)
        g.drawHorizontalLine (t - 1, 0.0f, (float) extent);
    else
        g.drawVerticalLine (t - 1, 0.0f, (float) extent);
}

void CRuler::SetMark (int pos)
{
    if (pos == m_mark)
        return;
    m_mark = pos;
    repaint();
}
