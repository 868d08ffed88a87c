/*
 * Turns clicks on a strip of cells into note palette commands and shows the resulting note-input
 * state. A click sends a command but marks nothing itself: SyncToolState copies the global tool
 * state into m_toolState, and UpdateCells derives the marks from that copy. The cell order is
 * therefore fixed in two places, NoteBoxValue and UpdateCells, which must agree.
 */
#include "views/linear/CNoteBox.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/CNoteTools.h"
#include "playback/CQueue.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"

CNoteBox* gNoteBox = nullptr;

namespace
{
// Cells 0..7 give 1..8 and cells 8..16 give 18..26; the values between are skipped.
int NoteBoxValue (int cell) { return cell <= 7 ? cell + 1 : cell + 10; }
}

CNoteBox::CNoteBox()
{
    CNoteTools::MakeStepButton (this, this, m_stepBtn);
    CNoteTools::MakeSettingsButton (this, this, m_settingsBtn);
    Init ({ 4, 22 }, 0, kCells, 4, 2);
    m_cellSize = GetCellSize();
    for (int i = 0; i < kCells; ++i)
        SetCellValue (i, NoteBoxValue (i));
    // Needs the cell size and the rows to be set up, as the button positions are computed from
    // them.
    ResizeBox();
    m_toolState = gToolState;
    m_toolState.m_noteValue = 3; // the quarter note
    UpdateCells();
}

juce::Rectangle<int> CNoteBox::ResizeBox()
{
    const auto r = CToolBox::ResizeBox();
    // in the last row, which the last cell leaves free to its right
    const int y = (m_rows - 1) * m_cellSize + (m_cellSize - 22) / 2;
    m_stepBtn.setBounds (getWidth() - 44, y, 22, 22);
    m_settingsBtn.setBounds (getWidth() - 23, y, 22, 22);
    return r;
}

void CNoteBox::buttonClicked (juce::Button* b)
{
    // Runs before either button's action, so both start from a reset queue.
    gCurMidiQueue->Reset();
    if (b == &m_settingsBtn)
        CNoteTools::RunInputSettings (m_settingsBtn);
    else if (b == &m_stepBtn && gNoteTools != nullptr)
        gNoteTools->ToggleStepInput();
}

int CNoteBox::CommandOfCell (int cell)
{
    if (! juce::isPositiveAndBelow (cell, kCells))
        return 0; // a press between the cells does nothing
    return kNotesCommands + NoteBoxValue (cell);
}

void CNoteBox::mouseDown (const juce::MouseEvent& e)
{
    const int command = CommandOfCell (CellAt (e));
    if (command == 0)
        return;
    // The cursor mode is switched before the command is performed; without a transport the global
    // is set directly.
    if (gTransport != nullptr)
        gTransport->SetCursorMode (1, -1);
    else
        gCursorMode = kPencil;
    DoPaletteCommand (command);
}

void CNoteBox::SyncToolState()
{
    m_extra = gToolState.gToolExtra;
    // Any other tool leaves the last note value standing, so the strip keeps a valid length to
    // insert with.
    if (gTool >= 1 && gTool <= 8)
        m_toolState.m_noteValue = gTool;
    m_toolState.m_dots = gToolState.m_dots;
    m_toolState.m_tupletTop = gToolState.m_tupletTop;
    m_toolState.m_tupletBottom = gToolState.m_tupletBottom;
    m_toolState.m_bCautionAcci = gToolState.m_bCautionAcci;
    m_toolState.m_bGrace = gToolState.m_bGrace;
    m_toolState.m_accidental = gToolState.m_accidental;
    UpdateCells();
}

void CNoteBox::UpdateCells()
{
    const auto& ts = m_toolState;
    // Cells 0..7 are the note values, 8..10 the dots, 11 the tuplet, 12 the grace note and 13..16
    // the accidentals. A dot count or accidental of 0 matches no cell and leaves its group
    // unmarked.
    for (int i = 0; i < 8; ++i)
        SetCellState (i, ts.m_noteValue == i + 1);
    for (int d = 1; d <= 3; ++d)
        SetCellState (7 + d, ts.m_dots == d);
    for (int a = 1; a <= 4; ++a)
        SetCellState (12 + a, ts.m_accidental == a);
    SetCellState (11, ts.m_tupletTop != 0);
    SetCellState (12, m_extra == 0 && ts.m_bGrace != 0);
    repaint();
}
