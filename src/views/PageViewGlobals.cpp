#include "views/PageViewGlobals.h"

int32_t gCursorMode = 0;
