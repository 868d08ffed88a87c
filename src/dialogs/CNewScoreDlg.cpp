#include "dialogs/CNewScoreDlg.h"

int CNewScoreDlg::sUntitledCounter = 0;

CNewScoreDlg::CNewScoreDlg (int lastKind) : CDialog (TRANS ("New Score")), m_kind (lastKind)
{
    SetDialogSize (400, 120);
}

int CNewScoreDlg::Run()
{
    CreateControls();
    return RunModal (TRANS ("New Score"));
}

void CNewScoreDlg::CreateControls()
{
    CDialog::CreateControls();
    // Nothing can be chosen yet, so Done (and Return) would confirm nothing.
    HideDoneButton();
}

void CNewScoreDlg::buttonClicked (juce::Button*) { EndDialog (0); }

void CNewScoreDlg::ApplySettings (CScore*) const {}
