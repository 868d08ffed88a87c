#include "panels/CToolPanel.h"
#include "views/PageViewGlobals.h"

CToolPanel* gToolPanel = nullptr;
int gLastToolSetAsked = -1;
int gLastPaletteCommand = -1;

void SelectTool (int set)
{
    gLastToolSetAsked = set;
    gToolSet = set;
}

void DoPaletteCommand (int id) { gLastPaletteCommand = id; }
