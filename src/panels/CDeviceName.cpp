/*
 * Paints one centred line of text in a framed box; SetText stores text and style and asks for the
 * repaint that shows them.
 */
#include "panels/CDeviceName.h"
#include "app/TPreferences.h"
#include "controls/CTheme.h"

void CDeviceName::SetText (const juce::String& text, int style)
{
    m_text = text;
    m_fontStyle = style;
    repaint();
}

void CDeviceName::paint (juce::Graphics& g)
{
    // Theme 0 takes its background from the theme's colours; the other themes share a
    // half-transparent blue with a lighter frame.
    const bool plainTheme = gPrefs.m_themeIndex == 0;
    if (plainTheme)
        g.fillAll (CTheme::Colour (57));
    else
        g.fillAll (juce::Colour (0xFF4682B4u).withAlpha (0.5f));
    g.setColour (plainTheme ? juce::Colour (0xFF808080u).withAlpha (0.4f) : juce::Colour (0xFFC0C0C0u));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (CTheme::Colour (40));
    // The style goes straight to juce::Font as its style flags.
    g.setFont (juce::Font (gUIFontName, 14.0f, m_fontStyle));
    g.drawFittedText (m_text, getLocalBounds(), juce::Justification::centred, 1, 0.7f);
}
