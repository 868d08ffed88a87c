/*
 * Paints both edge lines in one theme colour, leaving the scroller's top pixel row bare.
 */
#include "panels/CVoicePort.h"
#include "controls/CTheme.h"

void CVoicePort::paint (juce::Graphics& g)
{
    g.setColour (CTheme::Colour (17));
    g.drawVerticalLine (0, 1.0f, (float) getHeight());
    g.drawVerticalLine (getWidth() - 1, 1.0f, (float) getHeight());
}
