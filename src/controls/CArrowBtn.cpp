#include "controls/CArrowBtn.h"
#include "controls/CTheme.h"

void CArrowBtn::paintButton (juce::Graphics& g, bool, bool)
{
    const auto r = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (CTheme::Colour (38), 0.0f, 0.0f, CTheme::Colour (39), 0.0f, r.getHeight(), false));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
    const float w = r.getWidth();
    juce::Path arrow;
    arrow.addArrow ({ w / 2.0f, r.getHeight() - 3.0f, w / 2.0f, 2.0f }, 6.0f, 14.0f, 12.0f);
    g.setColour (CTheme::Colour (40).darker (0.25f));
    g.fillPath (arrow);
}
