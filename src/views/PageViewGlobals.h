#pragma once
#include <cstdint>

// The page view's cursor tool: 0 select, 1 pencil, 2 eraser, 3 scale, 4 hand, 5 zoom.
extern int32_t gCursorMode;
