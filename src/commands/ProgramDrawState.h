#pragma once
#include "drawing/TDrawContext.h"

// dc with the program's state of the moment (playback, a drag, the modes of the Edit menu, the
// preview, the loop, an export), as the views and print jobs that draw hand it to the model.
// Message thread only.
TDrawContext WithProgramState (TDrawContext dc);

// The context of a preview the program draws outside a page (a chord frame in a panel): the
// current artist, the active score and its current staff and music font.
TDrawContext PreviewDrawContext();
