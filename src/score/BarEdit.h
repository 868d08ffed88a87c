#pragma once
#include "app/Helpers.h"

class CBar;

// A double click on the part of `bar` that the last hit test left in gHitInfo: a hit item other
// than the measure edits itself; a repeat barline (kinds 2 and 8) runs "Edit Repeat". pt: view
// pixels, where a dialog opens. Message thread.
void EditBar (CBar& bar, TPoint pt);
