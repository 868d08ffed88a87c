/*
 * Edits the number at m_pPercent, which is read when the controls are built and written on Done,
 * so it must outlive the dialog.
 */
#include "dialogs/CPctDlg.h"
#include "controls/CTheme.h"

CPctDlg::CPctDlg (int* percent) : CDialog ({}), m_pPercent (percent) {}

void CPctDlg::CreateControls()
{
    SetDialogSize (270, 80);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    const juce::String text = TRANS ("Scale to (25%-250%)");
    // The translated caption varies in width, so the field follows its measured end: a width of
    // 150 puts the field at x 164.
    const int t = font.getStringWidth (text);
    AddLabel (&m_label, { 10, 10, t, 19 }, true, text, 1);
    AddNumeric (&m_field, this, { t + 14, 10, 30, 19 }, true, false);
    m_field.SetRangeAndValue (*m_pPercent, 25, 250);
    AddLabel (&m_pctLabel, { m_field.getRight() + 4, 10, 20, 19 }, true, "%", 1);
    m_editOnOpen = &m_field;
    startTimer (100);
}

void CPctDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        *m_pPercent = m_field.Clamp (m_field.GetValue());
        return EndDialog (1);
    }
    if (button == &m_cancelBtn)
        EndDialog (0);
}
