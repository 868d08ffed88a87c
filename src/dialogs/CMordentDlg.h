#pragma once
#include "controls/CDialog.h"

struct TMarkEditInfo;

// "Set Mordent/Turn": edits a mordent's or turn's play type, lower-note and no-play flags and playback through a TMarkEditInfo. Its controls are not built yet: the run
// passes through the modal seam and answers Cancel.
class CMordentDlg : public CDialog
{
public:
    CMordentDlg() : CDialog ({}) {}
};

// Runs the dialog on info; true on OK (info then holds the answers).
bool RunMordentDlg (CMordentDlg& dlg, TMarkEditInfo* info);
