#include "panels/CLayoutPanel.h"
#include "controls/CTheme.h"

CLayoutPanel::CLayoutPanel() { setName ("Layout Panel"); }

void CLayoutPanel::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (2));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}
