#include "panels/CBrowserView.h"
#include "controls/CTheme.h"

CBrowserView::CBrowserView() { setName ("Browser"); }

void CBrowserView::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (2));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}
