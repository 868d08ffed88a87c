/*
 * Paints the playback marker in theme colour 92: a triangle 12 pixels high whose tip overlaps the
 * start of the vertical line by one pixel.
 */
#include "controls/CRedPlayLine.h"
#include "controls/CTheme.h"

CRedPlayLine* gRedPlayLine = nullptr;

void CRedPlayLine::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const int h = getHeight();
    g.setColour (CTheme::Colour (92));
    juce::Path p;
    p.addTriangle (0.5f, 0.0f, w, 0.0f, w / 2.0f, 12.0f);
    g.fillPath (p);
    g.drawVerticalLine ((int) (w / 2.0f - 0.25f), 11.0f, (float) (h - 11));
}
