/*
 * Fetches the caption anew at each paint, just before the base class draws it.
 */
#include "views/CViewMenuPane.h"
#include "commands/CDocManager.h"

void CViewMenuPane::paint (juce::Graphics& g)
{
    setButtonText (gDocManager.GetZoomText());
    CMenuButton::paint (g);
}
