#include "panels/CInfoPanel.h"
#include "controls/CTheme.h"

CInfoPanel::CInfoPanel() { setName ("Inspector"); }

void CInfoPanel::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (2));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}
