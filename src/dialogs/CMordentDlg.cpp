#include "dialogs/CMordentDlg.h"
#include "platform/CModalSeam.h"
#include "tasks/TMarkEditInfo.h"

bool RunMordentDlg (CMordentDlg& dlg, TMarkEditInfo*)
{
    TModalRequest request;
    request.kind = TModalRequest::kDialog;
    request.title = "Set Mordent/Turn";
    request.component = &dlg;
    return CModalSeam::Run (request, [] { return TModalAnswer {}; }).result > 0;
}
