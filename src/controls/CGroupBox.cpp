/*
 * Paints a title above a rounded frame, in colours picked by dialog style and enabled state.
 * FrameRect holds the geometry apart from painting, so the frame can be worked out from a size
 * alone.
 */
#include "controls/CGroupBox.h"
#include "controls/CTheme.h"

juce::Rectangle<int> CGroupBox::FrameRect (int width, int height)
{
    // The top 13 pixels are kept for the title. A 100 by 50 box gives {2, 13, 96, 35}; at a height
    // of 15 or less h is zero or negative, and paint leaves the frame out.
    const int top = juce::jmin (height, 13);
    int h = height - top - 2;
    if (height - top <= 0)
        h = -2;
    return { 2, top, juce::jmax (0, width - 4), h };
}

void CGroupBox::paint (juce::Graphics& g)
{
    juce::Colour title, fill, outline;
    if (m_bDialogStyle && isEnabled())
        title = CTheme::Colour (23), fill = CTheme::Colour (22), outline = CTheme::Colour (5);
    else if (m_bDialogStyle)
        title = CTheme::Colour (23).withAlpha (0.5f), fill = CTheme::Colour (22).withAlpha (0.3f), outline = juce::Colour (0xFFE0E0E0u);
    else
        title = CTheme::Colour (20), fill = CTheme::Colour (19), outline = juce::Colour (0xFF808080u);

    g.setColour (title);
    if (m_bDialogStyle)
        g.setFont (CTheme::UIFont (14.0f, juce::Font::bold));
    g.drawSingleLineText (m_title, 6, 9);
    const auto r = FrameRect (getWidth(), getHeight());
    if (r.getHeight() <= 0)
        return;
    g.setColour (fill);
    g.fillRoundedRectangle (r.toFloat(), 5.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (r.toFloat(), 5.0f, 1.0f);
}
