#include "dialogs/CTrillDlg.h"
#include "platform/CModalSeam.h"
#include "tasks/TMarkEditInfo.h"

bool RunTrillDlg (CTrillDlg& dlg, TMarkEditInfo*, int, int)
{
    TModalRequest request;
    request.kind = TModalRequest::kDialog;
    request.title = "Edit Trill";
    request.component = &dlg;
    return CModalSeam::Run (request, [] { return TModalAnswer {}; }).result > 0;
}
