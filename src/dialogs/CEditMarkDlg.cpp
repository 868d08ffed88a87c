#include "dialogs/CEditMarkDlg.h"
#include "platform/CModalSeam.h"

bool RunEditMarkDlg (TPlayback*, int, TScoreCursor*, int*)
{
    CEditMarkDlg dlg;
    TModalRequest request;
    request.kind = TModalRequest::kDialog;
    request.title = "Edit Articulation";
    request.component = &dlg;
    return CModalSeam::Run (request, [] { return TModalAnswer {}; }).result > 0;
}
