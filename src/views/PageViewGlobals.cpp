#include "views/PageViewGlobals.h"

int32_t gCursorMode = 0;
int32_t gPrevCursorMode = 0;
int32_t gToolPanelPage = 0;
int32_t gToolSet = 0;
int32_t gTool = 0;
bool gTextInputBoxOpen = false;

void CloseTextInputBox() { gTextInputBoxOpen = false; }
