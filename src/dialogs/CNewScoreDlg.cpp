#include "dialogs/CNewScoreDlg.h"

int CNewScoreDlg::sUntitledCounter = 0;

CNewScoreDlg::CNewScoreDlg (int lastKind) : CDialog (TRANS ("New Score")), m_kind (lastKind)
{
    SetDialogSize (400, 120);
}

int CNewScoreDlg::Run() { return RunModal (TRANS ("New Score")); }

void CNewScoreDlg::ApplySettings (CScore*) const {}
