#include "views/CTrackViewContainer.h"
#include "controls/CTheme.h"

CTrackViewContainer::CTrackViewContainer() { setName ("Track View"); }

void CTrackViewContainer::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (1));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}
