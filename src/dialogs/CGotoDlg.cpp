/*
 * Asks for a bar or page number and moves the score cursor and view to it. GoTo builds the dialog,
 * runs it and turns its result back into a bar; the result is counted from 1, so that 0 stays free
 * for Cancel.
 */
#include "dialogs/CGotoDlg.h"
#include "commands/CurrentRecords.h"
#include "controls/CTheme.h"
#include "items/CBarNumber.h"
#include "score/CScore.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"

CGotoDlg::CGotoDlg (bool bar) : CDialog ({}), m_bBar (bar) {}

void CGotoDlg::CreateControls()
{
    SetDialogSize (230, 80);
    CDialog::CreateControls();
    const juce::String text = TRANS (m_bBar ? "Bar Number" : "Page Number");
    const juce::Font font = CTheme::UIFont (15.0f);
    AddLabel (&m_caption, { 10, 20, font.getStringWidth (text), 19 }, true, text, 1);
    AddNumeric (&m_number, this, { m_caption.getRight() + 6, 20, 40, 19 }, true, false);
    int max = 1;
    m_lowest = 1;
    if (CScore* s = gActiveScore; s != nullptr && m_bBar && s->GetNumBars() > 0)
    {
        m_lowest = CBarNumber::GetPrintedNumber (s->GetBar (0));
        max = std::max (m_lowest, CBarNumber::GetPrintedNumber (s->GetBar (s->GetNumBars() - 1)));
    }
    else if (s != nullptr && ! m_bBar)
        max = s->IsScrollMode() ? 1 : s->GetPageCount();
    // The upper end is never below the lowest number, so the range holds at least one value even
    // for a score without bars.
    m_number.SetRangeAndValue (m_lowest, m_lowest, juce::jmax (m_lowest, max));
    m_editOnOpen = &m_number;
    startTimer (100);
}

int CGotoDlg::DoneResult()
{
    // Closing the editor with false keeps a number that is still being typed; it must happen
    // before GetValue.
    m_number.hideEditor (false);
    return m_number.GetValue() - m_lowest + 1;
}

void CGotoDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (DoneResult());
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

// Committing a number in the field ends the dialog just as Done does.
void CGotoDlg::labelTextChanged (juce::Label*) { EndDialog (m_number.GetValue() - m_lowest + 1); }

void CGotoDlg::GoTo (bool bar)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    int r = 0, lowest = 1;
    {
        CGotoDlg dlg (bar);
        dlg.CreateControls();
        r = dlg.RunNextTo (gTransport, bar ? "Go to Bar" : "Goto to Page");
        lowest = dlg.m_lowest;
    }
    if (r <= 0)
        return;
    // Undoes the offset of the result. With a pickup printed as 0, typing 5 gives 5 - 0 + 1 = 6,
    // and 6 - 1 + 0 is 5 again. Page 3 gives 3, which becomes page index 2.
    const int target = bar ? CBarNumber::FindPrintedBar (score, r - 1 + lowest) : score->GetFirstBarOfPage (r - 1);
    score->SetCurrentBar (target, -1);
    score->SetCurrentSlot (0);
    if (gScoreView != nullptr)
    {
        const auto& c = score->GetCursor();
        gScoreView->ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, 0);
        gScoreView->repaint();
    }
}
