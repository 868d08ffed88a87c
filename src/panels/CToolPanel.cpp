#include "panels/CToolPanel.h"
#include "controls/CTheme.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"

CToolPanel* gToolPanel = nullptr;
int gLastPaletteCommand = -1;

CToolPanel::CToolPanel() { setName ("Tool Panel"); }

void CToolPanel::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (2));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}

void SelectTool (int set)
{
    if (gTransport != nullptr)
        gTransport->SelectToolSet (set, true);
    else
        gToolSet = set;
}

void DoPaletteCommand (int id) { gLastPaletteCommand = id; }
