/*
 * Draws the go-up arrow across the button's whole bounds, with theme colours read at each paint.
 */
#include "controls/CArrowBtn.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

void CArrowBtn::paintButton (juce::Graphics& g, bool, bool)
{
    DrawGoUpButton (g, getLocalBounds().toFloat(), CTheme::Colour (38), CTheme::Colour (39), 0.0f,
                    CTheme::Colour (40).darker (0.25f));
}
