#include "views/PageViewGlobals.h"

int32_t gCursorMode = 0;
int32_t gPrevCursorMode = 0;
int32_t gToolPanelPage = 0;
int32_t gToolSet = 0;
int32_t gTool = 0;
int32_t gNoteValue = 3;
int32_t gNoteDots = 0;
int32_t gTupletTop = 0;
int32_t gTupletBottom = 0;
int32_t gNoteAccidental = 0;
bool gAccidentalParens = false;
bool gGraceNote = false;
juce::Rectangle<int> gDragRect;
int32_t gDragRectPage = 0;
std::vector<juce::Point<int>> gDataCurve;
bool gDataCurveStraight = false;
CStaff* gDataCurveStaff = nullptr;
int32_t gDataCurveRow = 0;

CDragTask* gDragTask = nullptr;
int32_t gClickCount = 0;
int32_t gHitPitch = 60;
bool gHoverBusy = false;
