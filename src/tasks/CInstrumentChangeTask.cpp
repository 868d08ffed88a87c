/*
 * Shows the instrument change dialog and goes ahead only on a positive result.
 */
#include "tasks/CInstrumentChangeTask.h"
#include "dialogs/CInstrumentChangeDlg.h"

bool CInstrumentChangeTask::DoDialog()
{
    CInstrumentChangeDlg dlg;
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Instrument Change")) > 0;
}
