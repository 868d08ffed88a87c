#pragma once
#include "controls/CDialog.h"

struct TMarkEditInfo;

// "Edit Trill": edits the trill's interval, style, auxiliary-first flag, clocks per note and playback through a TMarkEditInfo. Its controls are not built yet: the run
// passes through the modal seam and answers Cancel.
class CTrillDlg : public CDialog
{
public:
    CTrillDlg() : CDialog ({}) {}
};

// Runs the dialog on info; true on OK (info then holds the answers).
bool RunTrillDlg (CTrillDlg& dlg, TMarkEditInfo* info, int track, int voice);
