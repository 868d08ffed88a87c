#include "views/CMixerView.h"
#include "controls/CTheme.h"

CMixerView::CMixerView() { setName ("Mixer"); }

void CMixerView::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (1).darker (0.3f));
}
