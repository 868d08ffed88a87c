/*
 * Paints a toggle button's face from its toggle state alone, ignoring the hover and pressed flags.
 */
#include "dialogs/CFontButton.h"
#include "controls/CTheme.h"

void CFontButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The half-pixel inset puts the one-pixel outline on pixel centres, inside the button's
    // bounds.
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const bool on = getToggleState();
    if (on)
    {
        const juce::Colour top = CTheme::Colour (3);
        // Each channel is divided by 1.4, so 140 becomes 100 and the face darkens towards the
        // bottom.
        const juce::Colour bottom = juce::Colour::fromRGB ((uint8_t) (top.getRed() / 1.4), (uint8_t) (top.getGreen() / 1.4),
                                                           (uint8_t) (top.getBlue() / 1.4));
        g.setGradientFill (juce::ColourGradient (top, 0.0f, -2.0f, bottom, 0.0f, (float) getHeight(), false));
    }
    else
        g.setColour (CTheme::Colour (2));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (CTheme::Colour (17));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    g.setColour (CTheme::Colour (on ? 4 : 15));
    g.setFont (CTheme::UIFont (14.0f, juce::Font::bold));
    // Long captions may be squeezed to 70 percent of their width to stay on one line.
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1, 0.7f);
}
