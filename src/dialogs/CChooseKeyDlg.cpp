/*
 * Shows the key codes as two rows of pictures and returns the one picked. Init has to run before
 * the dialog opens, since it places the cells and sets the first choice. m_choice is the state
 * that counts; the cells' m_bSelected flags only mirror it for drawing. The dialog ends with the
 * code + 1, so that code 0 differs from Cancel.
 */
#include "dialogs/CChooseKeyDlg.h"

namespace
{
constexpr int kKeyCellWidth = 88;
constexpr int kKeyCellHeight = 90;
constexpr int kNoKeyCell = 8;
} // namespace

CChooseKeyDlg::CChooseKeyDlg() : CDialog ({}) {}

void CChooseKeyDlg::Init (int code)
{
    m_choice = juce::jlimit (0, kNumCells - 1, code);
    SetDialogSize (810, 240);
    CDialog::CreateControls();
    HideCancelButton();
    for (int i = 0; i < kNumCells; ++i)
    {
        CKSPane& cell = m_cells[i];
        cell.m_spaceSize = 6;
        // the no-key cell shows an empty staff, drawn as code 0's picture
        cell.m_keyCode = i == kNoKeyCell ? 0 : i;
        cell.m_bSelected = i == m_choice;
        // Cell 10, for example, is the third of the lower row: x 190, y 130. The gap under each
        // row leaves room for the names that paint draws.
        AddChildAt (&cell, 10 + 90 * (i % 8), i < 8 ? 10 : 130, kKeyCellWidth, kKeyCellHeight);
        cell.setInterceptsMouseClicks (true, false);
    }
    setWantsKeyboardFocus (true);
    m_focusOnOpen = this;
    startTimer (100);
}

void CChooseKeyDlg::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    g.setFont (juce::Font (12.0f));
    g.setColour (juce::Colours::lightgrey);
    for (int i = 0; i < kNumCells; ++i)
    {
        const auto r = m_cells[i].getBounds();
        g.drawFittedText (GetKeyName (i), r.getX() + 2, r.getBottom() + 2, juce::jmax (r.getWidth() - 4, 0), 16,
                          juce::Justification::centred, 1, 0.7f);
    }
}

void CChooseKeyDlg::mouseUp (const juce::MouseEvent& e)
{
    // The event can carry the coordinates of the component that was clicked, so it is converted to
    // the dialog's before the comparison with the cells' bounds.
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (int i = 0; i < kNumCells; ++i)
        if (m_cells[i].getBounds().contains (p))
        {
            m_choice = i;
            EndDialog (m_choice + 1);
            return;
        }
}

void CChooseKeyDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (m_choice + 1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

bool CChooseKeyDlg::keyPressed (const juce::KeyPress& key)
{
    const int k = key.getKeyCode();
    // Left and right run through the codes in order, crossing from 8 to 7 between the rows, and
    // stop at 0 and 15. Up and down keep the column: 3 and 11 lead to each other.
    if (k == juce::KeyPress::leftKey)
    {
        if (m_choice > 0)
            --m_choice;
    }
    else if (k == juce::KeyPress::rightKey)
    {
        if (m_choice < kNumCells - 1)
            ++m_choice;
    }
    else if (k == juce::KeyPress::downKey)
    {
        if (m_choice < 8)
            m_choice += 8;
    }
    else if (k == juce::KeyPress::upKey)
    {
        if (m_choice >= 8)
            m_choice -= 8;
    }
    else
        return CDialog::keyPressed (key);
    for (int i = 0; i < kNumCells; ++i)
    {
        m_cells[i].m_bSelected = i == m_choice;
        m_cells[i].repaint();
    }
    return true;
}

int RunChooseKeyDlg (juce::Point<int> screenPoint, int code)
{
    CChooseKeyDlg dlg;
    dlg.Init (code);
    const int result = dlg.RunAtPoint (TRANS ("Choose Key"), screenPoint);
    // Undoes the + 1: result 1 is code 0, while 0 and negative results become -1.
    return result > 0 ? result - 1 : -1;
}
