/*
 * Shows the expression library as a grid and keeps the chosen library index in both m_selection
 * and gToolExtra, where the text tool finds it. Each paint rebuilds the cell list, which then
 * serves hit tests and drags. A press selects and copies the definition for a possible drag; the
 * buttons and a double click edit the library and have the parent lay itself out again. Typing
 * searches the names without regard to case.
 */
#include "panels/tools/CExprPanel.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/TypedSearch.h"
#include "libraries/CExpressionLib.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"
#include "panels/tools/ToolCells.h"
#include "platform/CModalSeam.h"

namespace
{
TTypedSearch gExprSearch;
} // namespace
// The references name the fields of the one search object, so they must be defined after it.
juce::String& gExprSearchText = gExprSearch.text;
juce::int64& gExprSearchDeadline = gExprSearch.deadline;

CExprPanel::CExprPanel()
{
    m_title = TRANS ("Expressions");
    setSize (232, 300);
    AddButton (&m_insertBtn, this, { 20, 26, 60, 20 }, false, TRANS ("Insert"));
    AddButton (&m_deleteBtn, this, { 90, 26, 60, 20 }, false, TRANS ("Delete"));
    AddButton (&m_editBtn, this, { 160, 26, 60, 20 }, false, TRANS ("Edit"));
    m_selection = -1;
    m_rowHeight = 20;
}

// Centres the three columns. At width 232 a column is 71 wide and the left edge is 9, so cell 4
// (second row, second column) starts at x 80, y 70 with 20-pixel rows.
juce::Rectangle<int> CExprPanel::CellRect (int n) const
{
    return { (getWidth() - 3 * m_colWidth) / 2 + (n % 3) * m_colWidth, (n / 3) * m_rowHeight + 50, m_colWidth, m_rowHeight };
}

// Display cells and library indices differ. With default flags 1, 0, 1 the cells 0, 1, 2 show the
// indices 0, 2, 1. m_names stays in library order, so it is read by index, not by cell.
void CExprPanel::Relist()
{
    const int count = gExpressionLib.GetCount();
    m_names.clear();
    m_cells.clear();
    m_cells.reserve ((size_t) count);
    for (int k = 0; k < count; ++k)
        m_names.add (gExpressionLib[k].GetName());
    int n = 0;
    for (const bool defaults : { true, false })
        for (int k = 0; k < count; ++k)
            if ((gExpressionLib[k].bDefault != 0) == defaults)
                m_cells.push_back ({ n++, k });
}

int CExprPanel::IndexAt (juce::Point<int> p) const
{
    for (const auto& c : m_cells)
        if (CellRect (c.cell).contains (p))
            return c.index;
    return -1;
}

// Takes a library index, not a cell; one out of range leaves the selection alone.
void CExprPanel::Select (int index)
{
    if (! juce::isPositiveAndBelow (index, gExpressionLib.GetCount()))
        return;
    m_selection = gToolExtra = index;
    EnableDelete();
    repaint();
}

// Only a user definition can be deleted; the program's own and an empty selection turn the button
// off.
void CExprPanel::EnableDelete()
{
    const int count = gExpressionLib.GetCount();
    m_deleteBtn.setEnabled (m_selection >= 0 && m_selection < count && gExpressionLib[m_selection].bDefault == 0);
}

void CExprPanel::RelayoutTab()
{
    if (auto* tab = getParentComponent())
        tab->resized();
}

// Puts one button over each column: at width 232 they start at 10, 81 and 152.
void CExprPanel::resized()
{
    m_colWidth = (getWidth() - 18) / 3;
    const int c = (getWidth() - 18) / 6;
    m_insertBtn.setBounds (c - 25, 26, 70, 20);
    m_deleteBtn.setBounds (c + m_colWidth - 25, 26, 70, 20);
    m_editBtn.setBounds (c + 2 * m_colWidth - 25, 26, 70, 20);
    m_rowHeight = gPrefs.m_bLargeTools != 0 ? 24 : 20;
}

void CExprPanel::paint (juce::Graphics& g)
{
    CSectionPane::paint (g);
    // -1 means nothing chosen yet; the first paint settles on index 0 so that the tool has an
    // expression.
    if (m_selection == -1)
    {
        m_selection = 0;
        gToolExtra = 0;
        EnableDelete();
    }
    Relist();
    // only the cells in the repainted area are drawn: a large user library stays quick
    const auto clip = g.getClipBounds();
    int firstUser = -1;
    for (const auto& c : m_cells)
    {
        const TExpressionDef& def = gExpressionLib[c.index];
        // Noted before the clip test, so the dividing line is placed correctly even when the first
        // user cell itself needs no repaint.
        if (firstUser < 0 && def.bDefault == 0)
            firstUser = c.cell;
        const auto r = CellRect (c.cell);
        if (! clip.intersects (r.expanded (1)))
            continue;
        PaintToolCell (g, r, c.index == m_selection, (float) r.getY() - 2.0f, (float) r.getY(), m_names[c.index],
                       ToolCellFont (def.font));
    }
    if (firstUser >= 0)
    {
        const int x0 = (getWidth() - 3 * m_colWidth) / 2;
        g.setColour (juce::Colour (0xff4682b4u).withAlpha (0.5f));
        g.drawHorizontalLine (CellRect (firstUser).getY(), (float) x0, (float) (x0 + 3 * m_colWidth + 1));
    }
}

void CExprPanel::mouseDown (const juce::MouseEvent& e)
{
    gTool = 4;
    // Clears a frame left over from an earlier drag, which would otherwise make IsDragging block
    // the next one.
    EndExprDrag();
    if (m_cells.empty())
        Relist();
    const int index = IndexAt (e.getPosition());
    if (index < 0)
        return;
    m_selection = gToolExtra = index;
    SelectTool (kTextToolSet);
    // Written again so that the pressed index stands whatever SelectTool has left in gToolExtra.
    gToolExtra = index;
    if (e.getNumberOfClicks() == 2)
    {
        const int chosen = gDocManager.EditExpressionDef (this, m_selection);
        // A negative result keeps the old selection.
        if (chosen >= 0)
            m_selection = gToolExtra = chosen;
        RelayoutTab();
    }
    else
    {
        EnableDelete();
        // A copy, so the drag carries the definition as it was at the press.
        m_dragDef = gExpressionLib[index];
    }
    repaint();
}

void CExprPanel::mouseDrag (const juce::MouseEvent& e)
{
    SaveModifierKeys (e.mods);
    if (IsDragging() || e.getDistanceFromDragStart() < kDragThreshold)
        return;
    // Uses the press position: by the time the pointer has moved 11 pixels it may be over another
    // cell.
    const int index = IndexAt (e.getMouseDownPosition());
    if (index < 0)
        return;
    for (const auto& c : m_cells)
        if (c.index == index)
            StartExprDrag (*this, CellRect (c.cell));
}

void CExprPanel::mouseUp (const juce::MouseEvent&) { EndExprDrag(); }

void CExprPanel::buttonClicked (juce::Button* b)
{
    if (b == &m_insertBtn)
    {
        // Passing -1 asks for a new definition. If -1 comes back, nothing is selected until the
        // next paint chooses index 0.
        m_selection = gDocManager.EditExpressionDef (this, -1);
        if (m_selection >= 0)
            gToolExtra = m_selection;
        RelayoutTab();
        EnableDelete();
    }
    else if (b == &m_deleteBtn)
    {
        // Checked again here, so a program definition is never removed even if the button was
        // enabled.
        if (! juce::isPositiveAndBelow (m_selection, gExpressionLib.GetCount()) || gExpressionLib[m_selection].bDefault != 0)
            return;
        const int answer = CModalSeam::MessageBox (juce::MessageBoxIconType::QuestionIcon, TRANS ("Remove Expression"),
                                                   TRANS ("Are you sure you want to remove the expression?"), TRANS ("Yes"),
                                                   TRANS ("No"));
        if (answer == 1)
        {
            RemoveExpressionDef (gExpressionLib, m_selection);
            // Selects the entry before the removed one: removing 5 selects 4, removing 0 stays at
            // 0.
            if (m_selection > 0)
                --m_selection;
            gToolExtra = m_selection;
            EnableDelete();
            SaveUserExpressions (gExpressionLib, false);
            RelayoutTab();
        }
    }
    else if (b == &m_editBtn)
    {
        const int chosen = gDocManager.EditExpressionDef (this, m_selection);
        if (chosen >= 0)
            m_selection = gToolExtra = chosen;
        RelayoutTab();
    }
    repaint();
}

bool CExprPanel::FindByTyping (const juce::KeyPress& key) { return FindByTypingAt (key, juce::Time::currentTimeMillis()); }

bool CExprPanel::FindByTypingAt (const juce::KeyPress& key, juce::int64 nowMs)
{
    const juce::juce_wchar ch = gExprSearch.Take (key, nowMs, kTypingWindowMs);
    // The key is not part of a search, so the caller may use it otherwise.
    if (ch == 0)
        return false;
    gExprSearchText += juce::String::charToString (ch);
    if (m_names.size() != gExpressionLib.GetCount())
        Relist();
    int found = -1;
    // Tries ever longer starts, and each hit replaces the last. With "forte", "piano", "pizz",
    // typing "piz" goes from 1 to 2, while "pix" stays at 1, the match for "pi".
    for (int i = 1; i <= gExprSearchText.length(); ++i)
    {
        const juce::String prefix = gExprSearchText.substring (0, i);
        for (int j = 0; j < m_names.size(); ++j)
            if (m_names[j].startsWithIgnoreCase (prefix))
            {
                found = j;
                break;
            }
    }
    if (found >= 0)
    {
        m_selection = gToolExtra = found;
        repaint();
    }
    // The letter counts as taken even when no name matches.
    return true;
}
