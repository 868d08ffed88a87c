#pragma once
#include "drawing/TDrawContext.h"

// dc with the program's state of the moment (playback, a drag, the modes of the Edit menu, the
// preview, the loop, an export), as the views and print jobs that draw hand it to the model.
// Message thread only.
TDrawContext WithProgramState (TDrawContext dc);
