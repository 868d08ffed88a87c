/*
 * Waits for one keystroke and inserts the symbol bound to it at the score's cursor, or turns into
 * an editor for those bindings. RunMetaKeysDlg shows the dialog, looks the captured key up in the
 * two key tables of its group and then runs a palette command or an expression task. Each table
 * index is also a cell number in the editor and an offset from a command base, so the order of
 * cells, tables and commands must agree. In editing mode the tables are changed directly, and
 * leaving it inserts nothing.
 */
#include "dialogs/CGetMetaKeyDlg.h"
#include "commands/CurrentRecords.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "controls/CTheme.h"
#include "dialogs/MetaKeys.h"
#include "libraries/CExpressionLib.h"
#include "libraries/TExpressionDef.h"
#include "panels/PaletteCommands.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "tasks/CInsertExpression.h"
#include "score/CSelect.h"

namespace
{
// Nine cells of 80 pixels make 720, which the 721 pixel frame in paint encloses.
constexpr int kMetaCellWidth = 80, kMetaColumns = 9;
// Indexed by page. Page 1 has no picture strip because its cells show the names of library
// expressions.
const char* const kMetaPagePictures[4] = { "DynamicTools24_png", nullptr, "ArticulationTools24_png", "OrnamentTools24_png" };

// Pages 0 and 1 belong to group 0, pages 2 and 3 to group 1.
juce::Array<juce::KeyPress>* MetaTableOfPage (int page)
{
    switch (page)
    {
        case 0: return &gDynamicsKeys;
        case 1: return &gExpressionKeys;
        case 2: return &gArticulationKeys;
        default: return &gOrnamentKeys;
    }
}
} // namespace

CGetMetaKeyDlg::CGetMetaKeyDlg (int command) : CDialog ({})
{
    m_group = command == kExpressionKeysCommand ? 0 : 1;
    SetDialogSize (320, 100);
    const int W = getWidth();
    AddLabel (&m_promptLabel, { W / 2 - 160, 20, 300, 19 }, true, TRANS ("Enter a key stroke to select a symbol."), 3);
    const juce::String edit = TRANS ("Edit Keys");
    const int t = CTheme::UIFont (15.0f).getStringWidth (edit);
    // The button is 30 pixels wider than its text and centred: a 60 pixel caption gives a width of
    // 90 starting at W / 2 - 45.
    AddButton (&m_editKeysButton, this, { W / 2 - (t + 30) / 2, 60, t + 30, 21 }, false, edit);
    m_page = m_group == 0 ? 0 : 2;
    m_table = MetaTableOfPage (m_page);
    // An empty first table of a group is taken as not yet filled. Both groups are checked whatever
    // the command, so keys exist before the first lookup or edit.
    if (gDynamicsKeys.isEmpty())
        SetDefaultMetaKeys (0, 0);
    if (gArticulationKeys.isEmpty())
        SetDefaultMetaKeys (0, 1);
    setWantsKeyboardFocus (true);
    m_focusOnOpen = this;
    startTimer (50);
}

// These counts match the index limits in RunMetaKeysDlg (20, 63, 35 and 15), so a change here
// needs the same change there.
int CGetMetaKeyDlg::GetCellCount() const
{
    switch (m_page)
    {
        case 0: return 21;
        case 1: return std::min (64, gExpressionLib.GetCount());
        case 2: return 36;
        default: return 16;
    }
}

void CGetMetaKeyDlg::GetRows (int n, int& rows, int& cellHeight) const
{
    // every cell inside the frame and the frame above the help texts (at most 300 pixels)
    rows = std::max (1, (n + kMetaColumns - 1) / kMetaColumns);
    // 64 expressions need 8 rows of 300 / 8 = 37 pixels, 296 in all, while 20 need 3 rows and keep
    // the full 60. An empty library still counts as one row, so the division is never by zero. The
    // other pages have at most 36 cells, 4 rows of 80.
    cellHeight = m_page == 1 ? std::min (60, 300 / rows) : 80;
}

void CGetMetaKeyDlg::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    // Until editing starts there is no grid, and m_cells stays empty, so clicks select nothing.
    if (! m_editing)
        return;
    const int n = GetCellCount();
    int rows = 1, c = 80;
    GetRows (n, rows, c);
    const juce::Rectangle<float> frame (20.0f, 20.0f, 721.0f, (float) (c * rows + 1));
    juce::Path clip;
    clip.addRoundedRectangle (frame, 6.0f);
    // The clip keeps cell fills and lines inside the rounded corners. It is lifted again before
    // the outline, which would otherwise lose its outer half.
    g.saveState();
    g.reduceClipRegion (clip);
    g.setColour (CTheme::Colour (22));
    g.fillRoundedRectangle (frame, 6.0f);
    const juce::Colour line = CTheme::Colour (24).darker (0.4f);
    const juce::Image strip = kMetaPagePictures[m_page] != nullptr ? GetResourceImage (kMetaPagePictures[m_page]) : juce::Image();
    // The cell rectangles are rebuilt at each paint, and mouseDown tests against them, so a click
    // is matched to the grid as last drawn.
    m_cells.clearQuick();
    for (int m = 0; m < n; ++m)
    {
        // Cell 10 falls in column 1 of row 1: with 80 pixel rows its corner is at 100, 100.
        const juce::Rectangle<int> r (20 + kMetaCellWidth * (m % kMetaColumns), 20 + c * (m / kMetaColumns), kMetaCellWidth, c);
        m_cells.add (r);
        const bool selected = m == m_selected;
        if (selected)
        {
            const juce::Colour h = CTheme::Colour (3);
            g.setGradientFill (juce::ColourGradient (h.brighter (0.4f), 0.0f, (float) r.getY(), h, 0.0f,
                                                     (float) r.getY() + 24.0f, false));
            g.fillRect (r);
        }
        g.setColour (line);
        // Lines are drawn only between cells, as the frame supplies the outer edges.
        if (m / kMetaColumns < rows - 1)
            g.drawHorizontalLine (r.getBottom(), (float) r.getX(), (float) r.getRight());
        if (m % kMetaColumns < kMetaColumns - 1)
            g.drawVerticalLine (r.getRight(), (float) r.getY(), (float) r.getBottom());
        g.setFont (CTheme::UIFont (12.0f));
        // The table may be shorter than the page; cells beyond its end show no key.
        if (m < m_table->size())
        {
            g.setColour (selected ? juce::Colours::white : line);
            g.drawSingleLineText ((*m_table)[m].getTextDescription(), r.getX() + 2, r.getY() + 12);
        }
        g.setColour (juce::Colours::white);
        // Page 1 draws the expression's name in its own font, below the 14 pixels kept for the
        // key. The other pages cut a 24 pixel square from the strip: cell 5 uses 120 to 143 and is
        // left without a picture if the strip is narrower than 144.
        if (m_page == 1)
        {
            const TExpressionDef& def = gExpressionLib[m];
            g.setFont (MakeFont (gFontNames, def.font));
            g.drawText (def.GetName(), r.withTrimmedTop (14), juce::Justification::centredTop, true);
        }
        else if (strip.isValid() && strip.getWidth() >= 24 * (m + 1))
            g.drawImage (strip.getClippedImage ({ 24 * m, 0, 24, 24 }), r.getX() + 20, r.getY() + c / 4 + 2, 40, c / 2, 0, 0,
                         24, 24, true);
    }
    g.restoreState();
    g.setColour (CTheme::Colour (24));
    g.drawRoundedRectangle (frame, 6.0f, 1.0f);
}

void CGetMetaKeyDlg::mouseDown (const juce::MouseEvent& e)
{
    // A click outside the cells keeps the current selection.
    for (int i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].contains (e.getPosition()))
        {
            m_selected = i;
            repaint();
            return;
        }
}

bool CGetMetaKeyDlg::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Escape is tested first in both modes, so it can be neither captured nor assigned.
    if (code == juce::KeyPress::escapeKey)
    {
        EndDialog (0);
        return true;
    }
    if (! m_editing)
    {
        // Outside editing any other key is the answer; whether it is bound is decided after the
        // dialog has closed.
        m_key = key;
        EndDialog (1);
        return true;
    }
    if (m_selected < 0)
        return true;
    // Delete and backspace store an empty key press, so they cannot be assigned here. A key
    // already in this page's table is refused, even on the cell that holds it, which keeps a key
    // from standing for two cells of one page. The group's other page is not checked.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        SetMetaKey (*m_table, m_selected, juce::KeyPress());
    else if (m_table->contains (key))
        Beep();
    else
        SetMetaKey (*m_table, m_selected, key);
    repaint();
    return true;
}

void CGetMetaKeyDlg::ShowPage (int page)
{
    m_page = page;
    m_table = MetaTableOfPage (page);
    // The selected number would otherwise point at an unrelated cell of the new page's table.
    m_selected = -1;
    m_pageButtons[0].setToggleState (page == 0 || page == 2, juce::dontSendNotification);
    m_pageButtons[1].setToggleState (page == 1 || page == 3, juce::dontSendNotification);
    repaint();
}

void CGetMetaKeyDlg::buttonClicked (juce::Button* b)
{
    // Done answers 0 just like Cancel: key changes went into the tables as they were typed, and
    // RunMetaKeysDlg must not look for a captured key.
    if (b == &m_doneBtn || b == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (b == &m_editKeysButton)
    {
        m_promptLabel.setVisible (false);
        m_editKeysButton.setVisible (false);
        // The resize precedes CreateControls and the reading of the height, so the controls added
        // below are placed for the larger dialog.
        SetDialogSize (830, 400);
        CreateControls();
        // From here on paint draws the grid and keyPressed assigns keys instead of ending the
        // dialog.
        m_editing = true;
        const int h = getHeight();
        AddLabel (&m_cellHelpLabel, { 230, h - 50, 350, 19 }, true,
                  TRANS ("Click on a cell and type a key to set it's key stroke."), 1);
        AddLabel (&m_clearHelpLabel, { 230, h - 30, 350, 19 }, true,
                  TRANS ("Press delete key or backspace to clear it's key stroke."), 1);
        const char* const names[2][2] = { { "Dynamics", "Expressions" }, { "Articulations", "Ornaments" } };
        AddButton (&m_pageButtons[0], this, { 20, h - 50, 100, 16 }, false, TRANS (names[m_group][0]));
        AddButton (&m_pageButtons[1], this, { 20, h - 32, 100, 16 }, false, TRANS (names[m_group][1]));
        // The two layout buttons borrow the Done button's left edge and width, so they are placed
        // after CreateControls.
        const auto done = m_doneBtn.getBounds();
        AddButton (&m_defaultButton, this, { done.getX(), 250, done.getWidth(), 21 }, false, TRANS ("Default"));
        AddButton (&m_altLayoutButton, this, { done.getX(), 280, done.getWidth(), 21 }, false, TRANS ("Alternative"));
        // Matches the page chosen in the constructor, the first of its group.
        m_pageButtons[0].setToggleState (true, juce::dontSendNotification);
        repaint();
        return;
    }
    if (b == &m_defaultButton || b == &m_altLayoutButton)
    {
        // The first argument picks the layout, the second limits the reset to the group being
        // edited.
        SetDefaultMetaKeys (b == &m_defaultButton ? 0 : 1, m_group);
        repaint();
        return;
    }
    if (b == &m_pageButtons[0])
        ShowPage (m_group == 0 ? 0 : 2);
    else if (b == &m_pageButtons[1])
        ShowPage (m_group == 0 ? 1 : 3);
}

namespace
{
// The bar that holds a track bar, or -1.
int BarOfTrkBar (CScore& score, const CTrkBar* tb)
{
    // The match is by address within the bar's own track. A null pointer skips the loop and gives
    // -1.
    for (int b = 0; tb != nullptr && b < score.GetNumBars(); ++b)
        if (score.GetTrkBar (tb->m_track, b) == tb)
            return b;
    return -1;
}

// The expression of library entry `index` placed at the cursor as a click there places it.
void InsertExpressionAtCursor (CScore& score, int index)
{
    const TExpressionDef def = gExpressionLib[index];
    // The task belongs to this function until AddTask receives it; each path that does not get
    // that far deletes it: refused, failed or without effect.
    auto* task = new CInsertExpression (&score, def, true);
    if (task->IsRefused())
    {
        delete task;
        return;
    }
    const TPoint p = score.GetCursor().m_point;
    try
    {
        // Press and release at the same point make a plain click without a drag.
        task->MouseDown (p);
        task->MouseUp (p);
    }
    catch (...)
    {
        // What the task had already changed is reversed before the task is deleted, and the error
        // then goes on to the caller.
        task->UndoRedo();
        delete task;
        throw;
    }
    // a task that changed nothing is not kept, nor left behind
    if (task->IsUndoable())
        (score.GetMainScore() != nullptr ? score.GetMainScore() : &score)->AddTask (task);
    else
        delete task;
}
} // namespace

void RunMetaKeysDlg (int command)
{
    CGetMetaKeyDlg dlg (command);
    dlg.m_results = { 0, 1 };
    const juce::String title = command == kExpressionKeysCommand ? TRANS ("Dynamics and Expressions Palette")
                                                                 : TRANS ("Articulations and Ornaments Palette");
    if (dlg.RunModal (title) <= 0)
        return;
    juce::Array<juce::KeyPress>* tables[2] = { &gDynamicsKeys, &gExpressionKeys };
    if (dlg.m_group != 0)
    {
        tables[0] = &gArticulationKeys;
        tables[1] = &gOrnamentKeys;
    }
    juce::Array<juce::KeyPress>* table = nullptr;
    int index = -1;
    // The first table holding the key wins, so a key bound on both pages gives the dynamic or
    // articulation. Once a table is found the lookup stops, which keeps index from being
    // overwritten.
    for (auto* t : tables)
        if (table == nullptr)
            if ((index = t->indexOf (dlg.m_key)) >= 0)
                table = t;
    CScore* score = gActiveScore;
    if (table == nullptr || score == nullptr)
        return;
    // A copy, taken before the moves below, so that the cursor can be put back at the end.
    const TScoreCursor saved = *score->ValidateCurrent();
    CSelect* sel = score->GetSelection();
    if (sel != nullptr && sel->m_numNotes > 0)
    {
        CTrkBar* tb = nullptr;
        CScoreItem* note = sel->GetFirstSelectedNote (false, &tb);
        const int bar = BarOfTrkBar (*score, tb);
        // With notes selected the symbol goes to the first of them, or to the selection's start
        // when that note or its bar is not found.
        if (note != nullptr && bar >= 0)
            score->SetCurrentBar (bar, note->GetSlot());
        else
            score->SetCurrentBar (sel->m_start.bar, sel->m_start.slot);
    }
    // The key's position becomes an offset from the command base: index 5 runs kDynamicsCommands +
    // 5. The limits keep a longer table from reaching commands beyond its palette, and expressions
    // are also held to the library's current size.
    if (table == &gDynamicsKeys && index <= 20)
    {
        // The offset is changed on a copy and set back, since the dynamics command works from the
        // score's cursor.
        TScoreCursor c = score->GetCursor();
        c.m_vOffset = -7;
        score->SetCursor (c);
        DoPaletteCommand (kDynamicsCommands + index);
    }
    else if (table == &gExpressionKeys && index <= 63 && index < gExpressionLib.GetCount())
        InsertExpressionAtCursor (*score, index);
    else if (table == &gArticulationKeys && index <= 35)
        DoPaletteCommand (kArticulationsCommands + index);
    else if (table == &gOrnamentKeys && index <= 15)
        DoPaletteCommand (kOrnamentsCommands + index);
    // Puts back the cursor's bar, slot and offset as they were before the insertion.
    score->SetCursor (saved);
}
