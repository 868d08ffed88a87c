/*
 * Turns mouse positions over the grid into cell numbers and draws the marks of the shown side.
 * CellAt decides which cell a point belongs to; hovering uses it to choose a tooltip, a press to
 * choose a mark. The choice is kept in the global gCurArticulation, which paint reads for the
 * highlight, so changing it needs a repaint. Until CreateButtons has stored the owner, choices are
 * not posted to anyone.
 */
#include "panels/CMarkTablePane.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "controls/CTheme.h"
#include "drawing/SymbolTables.h"
#include "panels/CArticulationPanel.h"
#include "panels/InspectorDrawing.h"
#include "panels/PaletteCommands.h"
#include "score/CScore.h"

void CMarkTablePane::CreateButtons (juce::Component* owner)
{
    AddButton (&m_normalBtn, this, { 74, 10, 60, 16 }, false, TRANS ("Normal"));
    AddButton (&m_jazzBtn, this, { 164, 10, 60, 16 }, false, TRANS ("Jazz"));
    // The buttons do not flip themselves on a click; buttonClicked sets both states, so exactly
    // one stays lit even when the lit one is clicked again.
    m_normalBtn.setClickingTogglesState (false);
    m_jazzBtn.setClickingTogglesState (false);
    m_normalBtn.setToggleState (true, juce::dontSendNotification);
    m_pOwner = owner;
    gCurArticulation = 0;
}

int CMarkTablePane::CellAt (juce::Point<int> p) const
{
    if (p.y < 30 || p.x <= 0 || p.x > 266 || p.y > 103)
        return -1;
    // The grid starts at (1, 30): point (50, 60) gives column 49 / 24 = 2 and row 30 / 24 = 1, so
    // cell 2 + 11 = 13. That is a mark on the normal side but -1 on the jazz side, which ends at
    // cell 11.
    const int cell = (p.x - 1) / 24 + 11 * ((p.y - 30) / 24);
    return cell < (m_bJazz ? kJazzCells : kNormalCells) ? cell : -1;
}

void CMarkTablePane::mouseMove (const juce::MouseEvent& e)
{
    const int cell = CellAt (e.getPosition());
    if (cell < 0)
        return;
    // The normal side's names come from two command ranges: cells 0 to 23 count up from
    // kCmdAccent, cells 24 and 25 are kCmdMarkFirst and the one after it.
    if (m_bJazz)
        setTooltip (GetJazzToolName (cell));
    else
        setTooltip (GetPaletteCommandName (cell >= 24 ? kCmdMarkFirst - 24 + cell : kCmdAccent + cell));
}

void CMarkTablePane::mouseDown (const juce::MouseEvent& e)
{
    if (gActiveScore == nullptr || gActiveScore->IsEmpty())
        return;
    const int cell = CellAt (e.getPosition());
    if (cell < 0)
        return;
    gCurArticulation = cell;
    // Posted, not called: the owner handles it later from the message loop. Both sides post plain
    // cell numbers, so 5 can mean either side's cell and m_bJazz tells which.
    if (m_pOwner != nullptr)
        m_pOwner->postCommandMessage (cell);
    repaint();
}

void CMarkTablePane::buttonClicked (juce::Button* b)
{
    m_bJazz = b == &m_jazzBtn;
    m_normalBtn.setToggleState (! m_bJazz, juce::dontSendNotification);
    m_jazzBtn.setToggleState (m_bJazz, juce::dontSendNotification);
    repaint();
    // A cell number means another mark on the other side, so the choice goes back to 0 and the
    // owner is told.
    gCurArticulation = 0;
    if (m_pOwner != nullptr)
        m_pOwner->postCommandMessage (0);
}

void CMarkTablePane::paint (juce::Graphics& g)
{
    const int height = GridHeight(), cells = m_bJazz ? kJazzCells : kNormalCells, base = m_bJazz ? 26 : 0;
    const juce::Rectangle<float> grid (1.0f, 30.0f, 265.0f, (float) height);
    g.saveState();
    juce::Path clip;
    clip.addRoundedRectangle (grid, 6.0f);
    g.reduceClipRegion (clip);
    g.setColour (CTheme::Colour (7));
    g.fillRoundedRectangle (grid, 6.0f);
    g.setColour (CTheme::Colour (8));
    g.drawRoundedRectangle (grid, 6.0f, 1.0f);
    const juce::Image articulations = GetResourceImage ("ArticulationTools24_png");
    const juce::Image ornaments = GetResourceImage ("OrnamentTools24_png");
    for (int cell = 0; cell < cells; ++cell)
    {
        // x is the cell's right edge, not its left: column 0 has x = 25 and covers 1 to 25. The
        // drawing below therefore subtracts from x.
        const int row = cell / 11, column = cell % 11, top = 30 + 24 * row, x = 25 + 24 * column;
        if (column == 0)
        {
            g.setColour (CTheme::Colour (8));
            g.drawHorizontalLine (top + 24, 1.0f, 267.0f);
        }
        g.setColour (CTheme::Colour (8));
        g.drawVerticalLine (x, (float) top, (float) top + 24);
        if (base + cell == gCurArticulation)
        {
            const juce::Colour c = CTheme::Colour (3);
            g.setGradientFill (juce::ColourGradient (c.withAlpha (0.4f), 0.0f, (float) top + 1, c, 0.0f, (float) top + 24, false));
            g.fillRect (x - 23, top + 1, 23, 23);
        }
        g.setColour (CTheme::Colour (9));
        if (m_bJazz)
        {
            const TSymbolInfo* info = GetSymbolInfo (70 + cell);
            const float size = gPrefs.m_bLargeTools != 0 ? 24.0f : 18.0f;
            g.setFont (InspectorMusicFont (size));
            if (info != nullptr)
                g.drawText (juce::String::charToString ((juce::juce_wchar) info->glyph), x - 24, top, 24, 18,
                            juce::Justification::centredBottom, false);
        }
        else
        {
            const juce::Image& strip = cell < 24 ? articulations : ornaments;
            const int tile = cell < 24 ? cell : cell - 24;
            // A strip too short for the tile leaves the cell blank. Cell 25 is tile 1 of the
            // ornaments, which needs a strip at least 48 pixels wide.
            if (strip.isValid() && strip.getWidth() >= 24 * (tile + 1))
                g.drawImage (strip.getClippedImage ({ 24 * tile, 0, 24, 24 }), x - 20, top + 3, 20, 20, 0, 0, 24, 24, true);
        }
    }
    g.restoreState();
}
