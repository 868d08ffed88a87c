/*
 * Hosts a CHeaderPane beside Done and Cancel; the pane stores its edits as they are made, so the
 * buttons only end the dialog with 1 or 0.
 */
#include "dialogs/CHeaderItemDlg.h"

CHeaderItemDlg::CHeaderItemDlg() : CDialog ({}) {}

void CHeaderItemDlg::Init (const THeaderItem& item, CEditHeaderTask* task, int index, CScore* score)
{
    SetDialogSize (510, 260);
    CDialog::CreateControls();
    AddChildInRect (&m_pane, { 0, 10, 510 - 70, 250 });
    m_pane.Init (item, task, index, score, 510 - 70, 250);
    m_focusOnOpen = &m_pane.m_text;
    startTimer (100);
}

void CHeaderItemDlg::buttonClicked (juce::Button* b)
{
    if (b == &m_doneBtn)
        EndDialog (1);
    else if (b == &m_cancelBtn)
        EndDialog (0);
}
