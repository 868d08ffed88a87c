/*
 * Draws a font's characters as a grid of numbered cells and lets the mouse pick one. CollectChars
 * fills m_chars from m_fontFamily and m_fontStyle, and the position of a code in that list is its
 * cell number for CellOf, paint and mouseDown alike, so it has to run again after either field
 * changes. The choice itself is kept in m_char as a character code, which stays meaningful when
 * the list is refilled.
 */
#include "dialogs/CCSymbolPane.h"
#include <algorithm>
#include "controls/CDialog.h"
#include "controls/CTheme.h"
#include "platform/FontCoverage.h"

CCSymbolPane::CCSymbolPane() { setWantsKeyboardFocus (true); }

void CCSymbolPane::CollectChars()
{
    // the font file's own map: measuring 61,440 strings would take far longer
    m_chars.clear();
    for (const int code : CollectFontCodes (m_fontFamily, m_fontStyle, kLastCode + 1))
        m_chars.push_back (code);
}

int CCSymbolPane::CellOf (int code) const
{
    // The binary search needs m_chars in ascending order, so the codes must be collected in that
    // order. An undrawn code lands on the next larger one or on the end, hence the equality test.
    const auto it = std::lower_bound (m_chars.begin(), m_chars.end(), code);
    return it != m_chars.end() && *it == code ? (int) (it - m_chars.begin()) : -1;
}

void CCSymbolPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffe0e0e0));
    if (m_columns <= 0)
        return;
    const auto clip = g.getClipBounds();
    const juce::Font small = CTheme::UIFont (12.0f);
    // Limits the work to the rows that touch the clip: with cells 90 high, a clip from y 200 to
    // 400 draws rows 2 to 4.
    const int firstRow = juce::jmax (0, clip.getY() / m_cellHeight);
    const int lastRow = juce::jmin (Rows() - 1, clip.getBottom() / m_cellHeight);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < m_columns; ++col)
        {
            const int i = row * m_columns + col;
            if (i >= (int) m_chars.size())
                break;
            const juce::Rectangle<int> cell (col * m_cellWidth, row * m_cellHeight, m_cellWidth, m_cellHeight);
            if (! cell.intersects (clip))
                continue;
            const int code = m_chars[(size_t) i];
            juce::Colour text = juce::Colours::darkgrey;
            if (code == m_char)
            {
                g.setColour (CTheme::Colour (38));
                g.fillRect (cell.reduced (1));
                text = CTheme::Colour (10);
            }
            g.setColour (juce::Colours::darkgrey);
            g.drawVerticalLine (cell.getRight() - 1, (float) cell.getY(), (float) cell.getBottom());
            g.drawHorizontalLine (cell.getBottom() - 1, (float) cell.getX(), (float) cell.getRight());
            g.setColour (text);
            g.setFont (small);
            g.drawSingleLineText (juce::String (i), cell.getRight() - 4, cell.getY() + 12, juce::Justification::right);
            if (code == 32 && m_bShowRemove)
                g.drawSingleLineText (TRANS ("Remove"), cell.getCentreX(), cell.getY() + 70, juce::Justification::horizontallyCentred);
            // A glyph can be larger than its cell. The clip keeps it off the neighbours, and the
            // saved state lifts that clip again before the next cell.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cell);
            g.setFont (m_font);
            g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) code), cell.getCentreX(),
                                  cell.getY() + m_cellHeight * 3 / 4, juce::Justification::horizontallyCentred);
        }
}

void CCSymbolPane::mouseDown (const juce::MouseEvent& e)
{
    // Without the right-hand limit a press beside the grid would hit the next row: at 10 columns
    // of 70, x 700 gives column 10, the first cell one row down.
    if (m_columns <= 0 || e.x < 0 || e.y < 0 || e.x >= m_columns * m_cellWidth)
        return;
    const int i = (e.y / m_cellHeight) * m_columns + e.x / m_cellWidth;
    if (i >= (int) m_chars.size())
        return;
    m_char = m_chars[(size_t) i];
    repaint();
    if (e.getNumberOfClicks() >= 2 && m_pDialog != nullptr)
        m_pDialog->EndDialog (1);
}

bool CCSymbolPane::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // the dialog's own keys
    if (code == juce::KeyPress::returnKey || code == 0x50003 || code == juce::KeyPress::escapeKey)
        return false;
    if (code == juce::KeyPress::deleteKey)
    {
        m_char = 0;
        repaint();
    }
    // Reported as used, so these keys do not travel on to the parent components.
    return true;
}
