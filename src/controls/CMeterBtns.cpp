/*
 * Lays out, paints and hit-tests a row of joined meter cells. Painting computes the cell
 * rectangles and keeps them in m_cells; the hit test reads that array, so a click finds no cell
 * before the first paint. A click moves the selection and asks for a repaint to show it. Drawing
 * goes through the shared gArtist, whose graphics target and font are put back afterwards.
 */
#include "controls/CMeterBtns.h"
#include "controls/ControlDrawing.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "drawing/SymbolTables.h"
#include <cmath>

// Entries 0 and 1 are fillers, since paint draws those two cells as single symbols. The others
// pair with kBottoms by index: entry 7 gives 3 over 8.
const uint8_t CMeterBtns::kTops[kNumCells] = { 0, 0, 2, 3, 4, 5, 6, 3, 6, 9, 12 };
const uint8_t CMeterBtns::kBottoms[kNumCells] = { 0, 0, 4, 4, 4, 4, 4, 8, 8, 8, 8 };

CMeterBtns::CMeterBtns() { setWantsKeyboardFocus (false); }

juce::Rectangle<int> CMeterBtns::CellRect (int i) const
{
    // neighbours share their border column
    const int c = (getWidth() - 1) / kNumCells + 1;
    // Cells advance by c - 1, and the width left over is split between both sides: width 240 gives
    // c = 22, a row of 232 and x0 = 4, so cell 1 starts at 25, the last column of cell 0.
    const int x0 = (getWidth() - (kNumCells * (c - 1) + 1)) / 2;
    return { x0 + i * (c - 1), 0, c, getHeight() };
}

int CMeterBtns::CellAt (juce::Point<int> p) const
{
    // On a shared border column the lower index wins.
    for (int i = 0; i < kNumCells; ++i)
        if (m_cells[i].contains (p))
            return i;
    return -1;
}

void CMeterBtns::ApplyClick()
{
    setToggleState (false, juce::dontSendNotification);
    const int cell = CellAt ({ m_mouseDownPos[0], m_mouseDownPos[1] });
    if (cell < 0)
        return;
    m_selection = cell;
    repaint();
}

void CMeterBtns::paint (juce::Graphics& g)
{
    for (int i = 0; i < kNumCells; ++i)
        m_cells[i] = CellRect (i);
    if (gArtist != nullptr)
    {
        juce::Graphics* previous = gArtist->GetGraphics();
        gArtist->SetGraphics (&g);
        gArtist->PushFont();
        UseChooserMusicFont (m_musicFont, 18.0f);
        const juce::Colour dg = juce::Colours::darkgrey;
        const juce::Colour darkened ((uint8_t) (dg.getRed() / 1.5), (uint8_t) (dg.getGreen() / 1.5), (uint8_t) (dg.getBlue() / 1.5));
        for (int i = 0; i < kNumCells; ++i)
        {
            const auto r = m_cells[i];
            const bool on = i == m_selection;
            DrawButtonBackground (g, r.getX(), 0, r.getWidth(), r.getHeight(), isEnabled(), on, false, false, true, i != 0,
                                  i != kNumCells - 1, false);
            gArtist->SetColour (! isEnabled() ? juce::Colours::grey : on ? juce::Colours::white : darkened);
            const int x = r.getX();
            if (i < 2)
            {
                gArtist->SetFontSize (kSymbolSize);
                gArtist->DrawGlyph (i == 0 ? 0xE08A : 0xE08B, (float) (x + 8), (float) r.getCentreY());
                continue;
            }
            gArtist->SetFontSize (kDigitSize);
            const int cx = x + r.getWidth() / 2;
            // the digits stand on their baselines' middle: the numbers are set apart by more than
            // a digit's height, so they never run into each other or the button's edges
            const int half = (int) std::lround (kDigitSize * 0.44f);
            // half is 7 (16 * 0.44, rounded), so in a row 34 high the numbers are drawn at y 10
            // and 24.
            const int rows[2][2] = { { kTops[i], r.getCentreY() - half }, { kBottoms[i], r.getCentreY() + half } };
            for (const auto& row : rows)
            {
                const juce::String digits = MeterDigits (row[0], false);
                // The widths are summed first so that a two-digit number such as 12 is centred as
                // a whole.
                float width = 0.0f;
                for (auto c : digits)
                    width += (float) gArtist->GetGlyphWidth ((int) c);
                float gx = (float) cx - width / 2.0f;
                for (auto c : digits)
                {
                    gArtist->DrawGlyph ((int) c, gx, (float) row[1]);
                    gx += (float) gArtist->GetGlyphWidth ((int) c);
                }
            }
        }
        gArtist->PopFont();
        gArtist->SetGraphics (previous);
    }
    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colours::white);
        g.drawRect (m_cells[0].getUnion (m_cells[kNumCells - 1]));
    }
}
