/*
 * Draws face and text together in one flat-button call, which is why drawButtonText is overridden
 * to do nothing; the background colour passed in is ignored.
 */
#include "controls/CScanLookAndFeel.h"
#include "controls/ControlDrawing.h"

void CScanLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool isHighlighted, bool isDown)
{
    DrawFlatButton (g, 0, 0, button.getWidth(), button.getHeight(), button.getButtonText(), 0, button.isEnabled(),
                    isHighlighted, isDown, false, true);
}
