#include "panels/CLibraryPanel.h"
#include "controls/CTheme.h"

CLibraryPanel::CLibraryPanel() { setName ("Library Panel"); }

void CLibraryPanel::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (2));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}
