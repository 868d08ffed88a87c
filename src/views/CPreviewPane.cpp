#include "views/CPreviewPane.h"
#include "views/CMainView.h"

void CPreviewPane::paint (juce::Graphics& g)
{
    if (gScoreBackground.isValid())
        g.setTiledImageFill (gScoreBackground, 0, 0, 1.0f);
    else
        g.setColour (juce::Colours::grey);
    g.fillRect (getLocalBounds());
}
