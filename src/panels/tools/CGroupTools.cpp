/*
 * Draws the pedal cell with a small menu triangle. A press near that cell's lower right corner
 * chooses one of three pedal kinds, kept in gToolState, before the base class selects the cell.
 */
#include "panels/tools/CGroupTools.h"
#include "app/Helpers.h"
#include "controls/ComboFillers.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"

void CGroupTools::DrawToolImage (juce::Graphics& g, int x, int y, int cell)
{
    CToolBox::DrawToolImage (g, x, y, cell);
    if (GetValue (cell) == kPedalCell)
        DrawTriangle (g, x + m_cellSize - 1 - 5, y + m_cellSize - 1 - 8, 6, 6, false);
}

void CGroupTools::ChoosePedalKind()
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    const char* const kinds[3] = { "Pedal", "Sostenuto", "Una Corda" };
    for (int i = 0; i < 3; ++i)
        menu.addItem (i + 1, TRANS (kinds[i]), true, gToolState.m_pedalKind == i);
    const int r = CModalSeam::PopupMenu (menu);
    // Item ids start at 1, so a result outside 1 to 3 leaves the kind unchanged.
    if (r >= 1 && r <= 3)
        gToolState.m_pedalKind = r - 1;
}

void CGroupTools::SelectCell (int cell)
{
    if (cell == kPedalCell)
    {
        const auto r = GetCellBounds (cell);
        if (m_lastX >= r.getRight() - 8 && m_lastX < r.getRight() && m_lastY >= r.getBottom() - 8 && m_lastY < r.getBottom())
            ChoosePedalKind();
    }
    CToolBox::SelectCell (cell);
}
