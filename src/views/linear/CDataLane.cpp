#include "views/linear/CDataLane.h"
#include "views/linear/CGraphicInfo.h"

void CDataLane::DrawBackground (juce::Graphics& g)
{
    g.setColour (gDarkLanes ? juce::Colour (0xff555555).brighter (0.1f) : juce::Colour (0xffd3d3d3));
    g.fillRect (2, 0, getWidth(), getHeight());
}
