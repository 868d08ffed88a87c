/*
 * Sizes the bubble from its widest line and its line count, then draws the text centred in that
 * space.
 */
#include "controls/CBubble.h"
#include "controls/CTheme.h"

void CBubble::getContentSize (int& width, int& height)
{
    const juce::Font font (14.0f);
    juce::StringArray lines;
    lines.addLines (m_text);
    int widest = 0;
    for (const auto& line : lines)
        widest = juce::jmax (widest, font.getStringWidth (line));
    width = juce::jmax (32, widest + 2);
    // An empty text counts as one line: 14 * 1.5 + 6 = 27 pixels; three lines give 14 * 3.5 + 6 =
    // 55.
    height = (int) (font.getHeight() * (0.5f + (float) juce::jmax (1, lines.size()))) + 6;
}

void CBubble::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (CTheme::UIFont (13.0f));
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    const int lines = juce::jmax (1, juce::StringArray::fromLines (m_text).size());
    g.drawFittedText (m_text, 0, 0, width, height, juce::Justification::centred, lines, 0.7f);
}
