/*
 * Defines the shared tool, mouse and controller-curve state, initially idle.
 */
#include "views/PageViewGlobals.h"

int32_t gPrevCursorMode = 0;
std::vector<juce::Point<int>> gDataCurve;
bool gDataCurveStraight = false;
CStaff* gDataCurveStaff = nullptr;
int32_t gDataCurveRow = 0;

int32_t gClickCount = 0;
bool gHoverBusy = false;
