/*
 * Draws a row of note cells and turns clicks and arrow keys into a selection and a dot flag.
 * Painting and hit testing both take their geometry from CellRect, so a click lands on the cell
 * that is seen. The stored mouse-down position feeds ApplyClick, which changes the state and
 * repaints. Drawing goes through the shared gArtist, which is borrowed for the length of one
 * paint.
 */
#include "controls/CTempoBtns.h"
#include "controls/ControlDrawing.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"

namespace
{
const int kNoteGlyphs[9] = { 0xE1D0, 0xE1D2, 0xE1D3, 0xE1D5, 0xE1D7, 0xE1D9, 0xE1DB, 0xE1DD, 0xE1DF };
}

CTempoBtns::CTempoBtns() { setWantsKeyboardFocus (false); }

juce::Rectangle<int> CTempoBtns::CellRect (int i) const
{
    // At least one cell is assumed, to avoid dividing by zero.
    const int n = juce::jmax (1, (int) m_numCells);
    const int c = getWidth() / n;
    const int x0 = (getWidth() - n * c) / 2;
    // Neighbours overlap by one pixel and so share a border: width 152 with 5 cells gives c = 30
    // and x0 = 1, with cells starting at 1, 30, 59, 88 and 117.
    return { x0 + i * (c - 1), 0, c, getHeight() };
}

int CTempoBtns::CellAt (juce::Point<int> p) const
{
    // The first match wins, so a shared border column belongs to the cell on its left.
    for (int i = 0; i < m_numCells; ++i)
        if (CellRect (i).contains (p))
            return i;
    return -1;
}

void CTempoBtns::ApplyClick()
{
    // The choice lives in m_selection and m_bDotted, so the button's own toggle state is put back
    // to off without notifying listeners.
    setToggleState (false, juce::dontSendNotification);
    const int cell = CellAt ({ m_mouseDownPos[0], m_mouseDownPos[1] });
    if (cell < 0)
        return;
    // Tested first, so that a click on the dot cell leaves the selected note as it is.
    if (m_bHasDot && cell == m_numCells - 1)
        m_bDotted = ! m_bDotted;
    else if (cell == m_selection && m_bAllowNone)
        m_selection = -1;
    else
        m_selection = cell;
    repaint();
}

void CTempoBtns::paint (juce::Graphics& g)
{
    const int n = m_numCells;
    if (n > 0 && gArtist != nullptr)
    {
        // The artist's previous target and font are put back at the end; otherwise it would keep
        // pointing at g after this paint is over.
        juce::Graphics* previous = gArtist->GetGraphics();
        gArtist->SetGraphics (&g);
        gArtist->PushFont();
        UseChooserMusicFont (m_musicFont, n < 7 ? 16.0f : 14.0f);
        const int h = getHeight();
        for (int i = 0; i < n; ++i)
        {
            const auto r = CellRect (i);
            const bool dotCell = m_bHasDot && i == n - 1;
            const bool on = i == m_selection || (dotCell && m_bDotted);
            DrawButtonBackground (g, r.getX(), 0, r.getWidth(), h, isEnabled(), on, false, false, true, i != 0, i != n - 1,
                                  false);
            juce::Colour colour = ! isEnabled() ? juce::Colours::lightgrey : on ? juce::Colours::white : juce::Colours::black;
            if (dotCell && ! m_bDotted && isEnabled())
                colour = juce::Colours::darkgrey;
            gArtist->SetColour (colour);
            const float x = (float) r.getX() + 8.0f;
            if (! dotCell)
            {
                gArtist->DrawGlyph (kNoteGlyphs[juce::jlimit (0, 8, m_firstNote + i)], x, (float) (h - 5));
            }
            else
            {
                gArtist->DrawGlyph (0xE1D5, x, 20.0f);
                gArtist->SetFontSize (36.0f);
                gArtist->DrawGlyph (0xE4A2, (float) r.getX() + 15.0f, 20.0f);
                gArtist->SetFontSize (n < 7 ? 16.0f : 14.0f);
            }
        }
        gArtist->PopFont();
        gArtist->SetGraphics (previous);
    }
    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colours::white);
        g.drawRect (getLocalBounds().withTrimmedBottom (5));
    }
}

bool CTempoBtns::keyPressed (const juce::KeyPress& key)
{
    // A key that cannot move the selection is reported as unhandled and passes on to the parent.
    // From -1, Right selects cell 0 and Left does nothing.
    if (key.getKeyCode() == juce::KeyPress::leftKey && m_selection >= 1)
        --m_selection;
    else if (key.getKeyCode() == juce::KeyPress::rightKey && m_selection < m_numCells - 1)
        ++m_selection;
    else
        return false;
    repaint();
    return true;
}
