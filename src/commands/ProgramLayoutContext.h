#pragma once
#include "score/TLayoutContext.h"

// The layout modes as the program has them ("Hold Note Values", the keep-stems switch the tasks
// set around their edits).
TLayoutModes ProgramLayoutModes();

// The context the program starts a layout of score in: its modes and the artist of the moment
// (the printer's while printing). Message thread only.
TLayoutContext ProgramLayoutContext (CScore* score);
