#pragma once
#include "controls/CDialog.h"

struct TPlayback;
struct TScoreCursor;

// "Edit Articulation": edits the playback of a mark and how far the change reaches (the mark,
// its track or the score). Its controls are not built yet: the run passes through the modal
// seam and answers Cancel.
class CEditMarkDlg : public CDialog
{
public:
    CEditMarkDlg() : CDialog ({}) {}
};

// Runs the dialog for a mark of markType; true on OK, with playback and *scope (a
// MARK_SCOPE_* value) written.
bool RunEditMarkDlg (TPlayback* playback, int markType, TScoreCursor* cursor, int* scope);
