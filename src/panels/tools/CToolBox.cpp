/*
 * Runs a grid of tool cells: Init sizes it, and painting and hit testing share its geometry. A
 * plain click goes through SelectCell, which marks the cell and publishes its tool, and usually on
 * to SelectTool. With notes selected and the modifiers held, ApplyToSelection chooses the tool
 * briefly, runs its document command and restores the global tool state. A cell index is only a
 * position; m_values maps it to the tool number that icons, tips and commands use.
 */
#include "panels/tools/CToolBox.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "panels/CToolPanel.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"

namespace
{
constexpr int kIconStrip = 24;

// Groups tools 0-9 as document commands (7, the tuplet dialog, has none).
constexpr int kGroupToolCommands[10] = { kCmdDottedTie, kCmdTie, kCmdDashedSlur, kCmdSlur, kCmdGlissando, kCmdGlissandoWavy, kCmdTuplet, -1, kCmdOttavaAbove, kCmdOttavaBelow };

int SelectedNotes()
{
    CScore* s = gActiveScore;
    CSelect* sel = s != nullptr ? s->GetSelection() : nullptr;
    return sel != nullptr ? (int) (sel->m_numNotes + sel->m_numRawNotes) : 0;
}
} // namespace

void CToolBox::Init (juce::Point<int> position, int toolSet, int count, int columns, int selected)
{
    m_toolSet = toolSet;
    m_selected = selected;
    m_bQuickCopy = false;
    const TPaletteInfo info = GetPaletteInfo (toolSet);
    // An entry with another id is ignored, and the box then keeps the name and image it had.
    if (info.id == toolSet)
    {
        setName (info.name);
        m_image = GetResourceImage (info.image);
    }
    m_bStandalone = false;
    m_count = juce::jlimit (0, kMaxCells, count);
    m_columns = std::max (1, columns);
    // Rounds up so that a partial last row counts: 20 cells in 9 columns give (20 + 8) / 9 = 3
    // rows.
    m_rows = (m_count + m_columns - 1) / m_columns;
    // Must precede setBounds, because GetBoxHeight multiplies the rows by this size.
    m_cellSize = GetCellSize();
    setBounds (position.x, position.y, m_columns * m_cellSize, GetBoxHeight());
    for (int i = 0; i < kMaxCells; ++i)
    {
        m_on[i] = false;
        m_enabled[i] = true;
        m_values[i] = i;
    }
    // A selection outside the cells, such as -1, leaves no cell marked.
    if (juce::isPositiveAndBelow (selected, m_count))
        m_on[selected] = true;
    // Called after the cells and bounds are set, so an override can rely on them.
    AddControls();
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

int CToolBox::GetCellSize() { return gPrefs.m_bLargeTools != 0 ? 30 : 28; }

juce::Rectangle<int> CToolBox::ResizeBox()
{
    m_cellSize = GetCellSize();
    setSize (m_columns * m_cellSize, GetBoxHeight());
    return getBounds();
}

void CToolBox::PublishTool()
{
    gToolSet = m_toolSet;
    gTool = GetValue (m_selected);
    gToolExtra = m_extra;
}

void CToolBox::Reselect()
{
    // SelectCell puts the cell index in gToolExtra; PublishTool then replaces it with the box's
    // own m_extra, so the order matters.
    SelectCell (m_selected);
    PublishTool();
}

void CToolBox::SetCellState (int cell, bool on)
{
    if (! juce::isPositiveAndBelow (cell, m_count))
        return;
    // Changes the mark alone: m_selected and the published tool stay as they are.
    m_on[cell] = on;
    repaint();
}

void CToolBox::SetCellValue (int cell, int value)
{
    // A value of -1 turns the cell into a gap that CellAt does not report.
    if (juce::isPositiveAndBelow (cell, m_count))
        m_values[cell] = value;
}

void CToolBox::CopyState (const CToolBox& source)
{
    // Values, tool set and grid are not copied, so the indexes only mean the same tools in a box
    // set up for the same palette.
    std::copy (std::begin (source.m_on), std::end (source.m_on), std::begin (m_on));
    std::copy (std::begin (source.m_enabled), std::end (source.m_enabled), std::begin (m_enabled));
    m_bQuickCopy = true;
    m_extra = source.m_extra;
    m_selected = source.m_selected;
    repaint();
}

juce::Rectangle<int> CToolBox::GetCellBounds (int cell) const
{
    // Cells run row by row: with 9 columns of 28 pixels, cell 20 is column 2, row 2, at (56, 56).
    const int col = cell % m_columns, row = cell / m_columns;
    return { col * m_cellSize, row * m_cellSize, m_cellSize, m_cellSize };
}

int CToolBox::CellAt (juce::Point<int> p) const
{
    // Negative points must go first: integer division rounds towards zero, so x = -5 would
    // otherwise count as column 0.
    if (p.x < 0 || p.y < 0 || m_cellSize <= 0)
        return -1;
    const int col = p.x / m_cellSize, row = p.y / m_cellSize;
    if (col >= m_columns || row >= m_rows)
        return -1;
    const int cell = row * m_columns + col;
    // The last row may be partly empty, so a point inside the grid can still lie past the last
    // cell.
    return cell < m_count && m_values[cell] != -1 ? cell : -1;
}

juce::String CToolBox::CellTip (int cell) const
{
    const int value = GetValue (cell);
    const auto& rows = GetToolTips (m_toolSet);
    juce::String tip;
    // Names are looked up by tool value, not by cell. Note heads past the named ones are numbered
    // from 18, so value 20 reads "Number 2".
    if (juce::isPositiveAndBelow (value, (int) rows.size()))
        tip = TRANS (rows[(size_t) value].name);
    else if (m_toolSet == kNoteHeadsPalette && value >= 18)
        tip = TRANS ("Number") + " " + juce::String (value - 18);
    int base = -1;
    switch (m_toolSet)
    {
        case kNotesPalette: base = kNotesCommands; break;
        case kGroupsPalette: base = kGroupsCommands; break;
        case kArticulationsPalette: base = kArticulationsCommands; break;
        case kOrnamentsPalette: base = kOrnamentsCommands; break;
        default: break;
    }
    // Only the palettes listed above have a command per tool, numbered from base, whose key can be
    // shown.
    if (base >= 0 && tip.isNotEmpty())
        tip << GetCommandKeyText (base + value);
    return tip;
}

void CToolBox::mouseMove (const juce::MouseEvent& e)
{
    const int cell = CellAt (e);
    setTooltip (cell >= 0 ? CellTip (cell) : juce::String());
}

void CToolBox::mouseDown (const juce::MouseEvent& e)
{
    const int cell = CellAt (e);
    m_lastX = e.x;
    m_lastY = e.y;
    gClickCount = e.getNumberOfClicks();
    SaveModifierKeys (e.mods);
    if (cell < 0)
        return;
    const bool applies = SelectedNotes() > 0
                         && (e.mods.isCommandDown() || (e.mods.isAltDown() && e.mods.isShiftDown()));
    if (applies)
    {
        // Not null here, since SelectedNotes returns 0 without an active score.
        CScore* score = gActiveScore;
        // The command works at the start of the selection, so the cursor is moved there and put
        // back afterwards.
        const TScoreCursor saved = score->GetCursor();
        if (CSelect* sel = score->GetSelection())
            score->SetCurrentBar (sel->m_start.bar, sel->m_start.slot);
        gFlags[kFlagCommand] = 0;
        ApplyToSelection (cell);
        score->SetCursor (saved);
    }
    else
    {
        // A copy passes the click to the tool panel's box for this palette; if ShowPalette returns
        // none, no cell is selected.
        if (m_bQuickCopy && gToolPanel != nullptr)
        {
            if (CToolBox* active = gToolPanel->ShowPalette (m_toolSet, -1))
                active->SelectCell (cell);
        }
        else
            SelectCell (cell);
        // Graphics cells 7 to 10 are selected without switching to their tool set.
        if (! m_bStandalone && ! m_bQuick && ! (m_toolSet == kGraphicsPalette && cell >= 7 && cell <= 10))
            SelectTool (m_toolSet);
    }
    if (gScoreView != nullptr)
        gScoreView->repaint();
    // Keyboard focus goes back to the main view, so keys typed after the click reach it.
    if (gMainView != nullptr && gMainView->isShowing())
        gMainView->grabKeyboardFocus();
}

void CToolBox::mouseUp (const juce::MouseEvent&)
{
    // a box in a modal call-out ends it: the tool is chosen
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (parent->isCurrentlyModal())
        {
            // Only the nearest modal ancestor is closed; one further out stays open.
            parent->exitModalState (1);
            break;
        }
}

void CToolBox::SelectCell (int cell)
{
    if (gToolPanel != nullptr)
        gToolPanel->SetActiveBox (m_toolSet, -1);
    if (juce::isPositiveAndBelow (cell, m_count))
    {
        // Only the previous selection loses its mark; other cells switched on through SetCellState
        // keep theirs.
        if (juce::isPositiveAndBelow (m_selected, m_count))
            m_on[m_selected] = false;
        m_on[cell] = true;
        m_selected = cell;
        // gTool gets the tool number and gToolExtra the position, which differ once SetCellValue
        // has remapped the cell.
        gTool = m_values[cell];
        gToolExtra = cell;
    }
    if (gScoreView != nullptr)
        gScoreView->repaint();
    repaint();
}

void CToolBox::ApplyToSelection (int cell)
{
    // gTool, gToolSet and the other globals are references into gToolState, so this one copy holds
    // them all and assigning it back restores them.
    const TToolState saved = gToolState;
    SelectCell (cell);
    const int value = GetValue (cell);
    SelectTool (m_toolSet);
    // The command runs only in pencil mode on the Symbols page; otherwise the tool is just
    // selected and the state restored.
    if (gCursorMode == kPencil && gToolPanelPage == kSymbolsPage)
    {
        switch (gToolSet)
        {
            case kOrnamentsPalette: gDocManager.DoCommand (kOrnamentsCommands + value, -1); break;
            case kArticulationsPalette: gDocManager.DoCommand (kArticulationsCommands + value, -1); break;
            case kDynamicsPalette:
                if (CScore* score = gActiveScore)
                {
                    // The offset is -7 only while the command runs. The cursor is read again
                    // afterwards, so a move made by the command survives and only the offset is
                    // put back.
                    TScoreCursor c = score->GetCursor();
                    const int v = c.m_vOffset;
                    c.m_vOffset = -7;
                    score->SetCursor (c);
                    gDocManager.DoCommand (kDynamicsCommands + value, -1);
                    c = score->GetCursor();
                    c.m_vOffset = v;
                    score->SetCursor (c);
                }
                break;
            case kNoteHeadsPalette: gDocManager.DoCommand (kCmdSetNoteHead, -1); break;
            case kGuitarPalette:
            case kJazzPalette: gDocManager.DoCommand (kCmdAddMarkOrBend, -1); break;
            case kGroupsPalette:
                // Tool 7 maps to -1 and does nothing here, while tool 3 runs kCmdSlur.
                if (juce::isPositiveAndBelow (gTool, 10) && kGroupToolCommands[gTool] >= 0)
                    gDocManager.DoCommand (kGroupToolCommands[gTool], -1);
                break;
            case kBarLinePalette:
                if (value == 7)
                    gDocManager.DoCommand (kCmdFirstEnding, 0);
                break;
            default: break;
        }
    }
    gToolState = saved;
    // Follows the restore, so the box keeps the earlier extra value and not the one SelectCell
    // just published.
    m_extra = gToolExtra;
    if (gToolPanel != nullptr)
        gToolPanel->SetActiveBox (gToolSet, -1);
    if (gTransport != nullptr)
        gTransport->SetCursorMode (saved.gCursorMode, -1);
    // Set again last, so the saved controller stands even if SetCursorMode changes it.
    gToolState.gInsertController = saved.gInsertController;
}

void CToolBox::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (CTheme::Colour (7));
    g.fillRoundedRectangle (b, 4.0f);
    g.setColour (CTheme::Colour (8));
    g.drawRoundedRectangle (b.reduced (0.5f), 4.0f, 1.0f);
    juce::Path clip;
    clip.addRoundedRectangle (b, 7.0f);
    g.saveState();
    g.reduceClipRegion (clip);
    // The cell index runs on across rows, and the inner loop stops at m_count when the last row is
    // short.
    for (int row = 0, cell = 0; row < m_rows; ++row)
    {
        if (row > 0)
        {
            g.setColour (CTheme::Colour (8));
            g.drawHorizontalLine (row * m_cellSize, 0.0f, (float) getWidth());
        }
        for (int col = 0; col < m_columns && cell < m_count; ++col, ++cell)
        {
            PaintCell (g, cell);
            g.setColour (CTheme::Colour (8));
            g.drawVerticalLine ((col + 1) * m_cellSize, (float) (row * m_cellSize), (float) ((row + 1) * m_cellSize));
        }
    }
    const int bottom = m_rows * m_cellSize;
    // Closes the grid with a line when the box is taller than its rows, as an override of
    // GetBoxHeight can make it.
    if (bottom < getHeight() - 1)
    {
        g.setColour (CTheme::Colour (8));
        g.drawHorizontalLine (bottom, 0.0f, (float) getWidth());
    }
    g.restoreState();
}

void CToolBox::PaintCell (juce::Graphics& g, int cell)
{
    if (m_toolSet == kNotesPalette && cell == 33)
        return;
    const auto r = GetCellBounds (cell);
    const juce::Rectangle<int> inner (r.getX() + 1, r.getY() + 1, m_cellSize - 1, m_cellSize - 1);
    // Marks show only in the palette whose tool set is active; standalone and quick boxes always
    // show theirs.
    const bool active = m_bStandalone || m_bQuick || (gToolPanel != nullptr && gToolPanel->GetActiveToolSet() == m_toolSet);
    if (m_on[cell] && active)
    {
        const juce::Colour c = CTheme::Colour (3);
        g.setGradientFill (juce::ColourGradient (c.brighter (0.4f), 0.0f, (float) inner.getY(), c, 0.0f,
                                                 (float) inner.getY() + (float) m_cellSize / 2, false));
        g.fillRect (inner);
        g.setColour (CTheme::Colour (10));
    }
    else
        g.setColour (CTheme::Colour (9));
    DrawToolImage (g, inner.getX(), inner.getY(), cell);
}

void CToolBox::DrawToolImage (juce::Graphics& g, int x, int y, int cell)
{
    const int value = GetValue (cell);
    // Skips an icon that would reach past the strip: value 5 needs an image at least 6 * 24 = 144
    // pixels wide.
    if (! m_image.isValid() || value < 0 || (value + 1) * kIconStrip > m_image.getWidth())
        return;
    // Cells of 30 pixels show the icon at its full 24; smaller cells scale it down to 18.
    const int size = m_cellSize == 30 ? 24 : 18;
    const juce::Image icon = m_image.getClippedImage ({ value * kIconStrip, 0, kIconStrip, kIconStrip });
    g.drawImage (icon, x + 4, y + 4, size, size, 0, 0, kIconStrip, kIconStrip, true);
}
