/*
 * Draws a round close button and runs the installed callback as soon as the mouse goes down. The
 * base class's mouseDown is not called, so the press does not start the button's own click
 * handling.
 */
#include "controls/CCloseBox.h"
#include "controls/CTheme.h"

std::function<void()> CCloseBox::sCloseActiveScore;

void CCloseBox::mouseDown (const juce::MouseEvent&)
{
    if (sCloseActiveScore)
        sCloseActiveScore();
}

void CCloseBox::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    juce::Colour top = juce::Colours::white, bottom (0xFF808080u), letter (0xFF808080u);
    if (isMouseOver || isDown || getToggleState())
        top = CTheme::Colour (41), bottom = CTheme::Colour (42), letter = CTheme::Colour (43);
    // Inset by one pixel on each side so that the outline stays inside the component: a 16 by 16
    // box gets a 14 by 14 circle.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) (getWidth() - 2), (float) (getHeight() - 2));
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) getHeight(), false));
    g.fillEllipse (r);
    g.setColour (juce::Colour (0xFF808080u));
    g.drawEllipse (r, 1.0f);
    g.setColour (letter);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawSingleLineText ("X", 4, 12);
}
