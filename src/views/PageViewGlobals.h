#pragma once
#include <cstdint>
#include <vector>
#include <juce_graphics/juce_graphics.h>
#include "panels/tools/TToolState.h"

class CStaff;

// The tool state (gCursorMode, gToolSet, gTool ... by their own names) and the cursor tool
// before the last change.
extern int32_t gPrevCursorMode;

// The mouse road: the click count of the last press of the views that keep none of their own,
// and the flag that keeps the idle hover test still while a follow-up command runs.
extern int32_t gClickCount;
extern bool gHoverBusy;

// The controller curve being drawn with the pencil (page-pane pixels), straight (two points
// used) or freehand, over the bottom line of a staff row.
extern std::vector<juce::Point<int>> gDataCurve;
extern bool gDataCurveStraight;
extern CStaff* gDataCurveStaff;
extern int32_t gDataCurveRow;

