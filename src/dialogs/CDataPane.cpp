/*
 * Shows seven numeric fields as handles on a level scale and lets the mouse change them, either by
 * dragging one handle or by drawing a stroke across several. Press resets the stroke and looks for
 * a handle, DragTo moves that handle or records the stroke in m_columns, one y for each pixel
 * column, and Release turns the stroke into field values. The values live in m_fields, which paint
 * reads afresh through Level.
 */
#include "dialogs/CDataPane.h"
#include <algorithm>
#include <cstring>
#include "controls/CNumeric.h"

int CDataPane::Level (int i) const { return m_fields[i] != nullptr ? m_fields[i]->GetValue() : 0; }

// A 5-pixel square centred on the level: handle 2 starts at x 142 and has its centre at 144.
juce::Rectangle<int> CDataPane::HandleRect (int i) const { return { 66 + 38 * i, Y0() - Level (i) - 2, 5, 5 }; }

juce::Point<int> CDataPane::Clamped (juce::Point<int> p) const
{
    // the column array ends at the pane's right edge, or at 1024 for a wider pane
    return { std::clamp (p.x, 0, std::min (getWidth(), kColumns) - 1), p.y };
}

int CDataPane::LineY (juce::Point<int> a, juce::Point<int> b, int x)
{
    // A vertical segment has no slope; this avoids dividing by zero. Otherwise the y is
    // interpolated: from (10, 100) to (20, 50), x 14 gives 80.
    if (b.x == a.x)
        return a.y;
    return (int) ((double) a.y + (double) (b.y - a.y) * (double) (x - a.x) / (double) (b.x - a.x));
}

void CDataPane::mouseDown (const juce::MouseEvent& e) { Press (e.getPosition(), e.mods.isShiftDown()); }
void CDataPane::mouseDrag (const juce::MouseEvent& e) { DragTo (e.getPosition()); }
void CDataPane::mouseUp (const juce::MouseEvent&) { Release(); }

void CDataPane::Press (juce::Point<int> p, bool shift)
{
    if (getWidth() <= 0)
        return;
    // Taken once at the press, so letting go of Shift during the drag does not change the mode.
    m_bShift = shift;
    m_grabbed = -1;
    p = Clamped (p);
    m_press = m_last = m_left = m_right = m_current = p;
    // A 0 marks a column the stroke has not touched; Release and paint both rely on it.
    std::memset (m_columns, 0, sizeof m_columns);
    for (int i = 0; i < 7; ++i)
        if (HandleRect (i).contains (p))
        {
            m_grabbed = i;
            break;
        }
}

void CDataPane::DragTo (juce::Point<int> p)
{
    if (getWidth() <= 0)
        return;
    p = Clamped (p);
    if (m_grabbed >= 0)
    {
        // Height above the base line is the value. The outer max keeps it at 1 or more, so a
        // pointer below the line gives 1 and not 0.
        if (CNumeric* f = m_fields[m_grabbed])
            f->SetValue (std::max (1, std::clamp (Y0() - p.y, 0, 127)));
        repaint();
        return;
    }
    m_bDrawing = true;
    m_current = p;
    if (p == m_last)
        return;
    const int step = p.x > m_last.x ? 1 : -1;
    // Mouse events skip pixels, so the columns in between are filled along a straight line. Moving
    // from x 100 to 104 fills 100 to 103; column 104 is left to the next move. The min keeps the
    // stroke from going below the base line.
    for (int x = m_last.x; x != p.x; x += step)
        m_columns[x] = std::min (LineY (m_last, p, x), Y0());
    repaint();
    if (p.x < m_left.x)
        m_left = p;
    if (p.x > m_right.x)
        m_right = p;
    m_last = p;
}

void CDataPane::Release()
{
    m_bDrawing = false;
    if (m_left.x > m_right.x)
        std::swap (m_left, m_right);
    for (int i = 0; i < 7; ++i)
    {
        // The centre column of handle i, as in HandleRect: 182 for field 3. Fields whose centre
        // lies outside the stroke keep their value.
        const int column = 66 + 38 * i + 5 / 2;
        if (column < m_left.x || column > m_right.x || column >= kColumns || m_fields[i] == nullptr)
            continue;
        // With Shift the values follow the straight line between the stroke's leftmost and
        // rightmost points; without it they follow the drawn curve.
        const int y = m_bShift ? LineY (m_left, m_right, column) : m_columns[column];
        if (y != 0)
            m_fields[i]->SetValue (std::clamp (Y0() - y, 1, 127));
    }
    repaint();
}

void CDataPane::paint (juce::Graphics& g)
{
    const int w = getWidth(), y0 = Y0();
    g.fillAll (juce::Colour (238, 238, 238));
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, w, getHeight(), 2, juce::Colours::grey, juce::Colours::white, true, true);
    g.setColour (juce::Colours::darkgrey);
    g.drawVerticalLine (26, (float) (y0 - 128), (float) y0);
    g.setFont (12.0f);
    for (const int level : { 0, 32, 64, 96, 127 })
    {
        g.setColour (juce::Colours::lightgrey);
        g.drawHorizontalLine (y0 - level, 26.0f, 334.0f);
        g.setColour (juce::Colours::black);
        g.drawText (juce::String (level), 0, y0 - level - 6, 25, 12, juce::Justification::centredRight);
    }
    g.setColour (juce::Colours::darkblue);
    for (int i = 0; i < 7; ++i)
    {
        m_handles[i] = HandleRect (i);
        const int x = m_handles[i].getX(), row = y0 - Level (i);
        g.drawVerticalLine (x + 2, (float) row, (float) y0);
        // Joins this handle to the one before, whose rectangle was stored in the previous turn.
        if (i > 0)
            g.drawLine ((float) m_handles[i - 1].getX(), (float) (y0 - Level (i - 1)), (float) x, (float) row);
        g.fillRect (m_handles[i]);
    }
    if (! m_bDrawing)
        return;
    juce::Path stroke;
    // The preview with Shift is a straight line from the press to the pointer, closed down to the
    // base line.
    if (m_bShift)
    {
        stroke.startNewSubPath ((float) m_press.x, (float) y0);
        stroke.lineTo (m_press.toFloat());
        stroke.lineTo (m_current.toFloat());
        stroke.lineTo ((float) m_current.x, (float) y0);
    }
    else
    {
        const int from = std::min (m_left.x, m_right.x), to = std::max (m_left.x, m_right.x);
        stroke.startNewSubPath ((float) from, (float) y0);
        // Untouched columns drop to the base line, among them the newest one, which DragTo has not
        // filled yet.
        for (int x = from; x <= to && x < kColumns; ++x)
            stroke.lineTo ((float) x, (float) (m_columns[x] != 0 ? m_columns[x] : y0));
        stroke.lineTo ((float) to, (float) y0);
    }
    stroke.closeSubPath();
    g.setColour (juce::Colours::orange.withAlpha (0.4f));
    g.fillPath (stroke);
    g.setColour (juce::Colours::orange);
    g.strokePath (stroke, juce::PathStrokeType (1.0f));
}
