#include "controls/CBubble.h"
#include "controls/CTheme.h"

void CBubble::getContentSize (int& width, int& height)
{
    const juce::Font font (14.0f);
    width = juce::jmax (32, font.getStringWidth (m_text) + 2);
    height = (int) (font.getHeight() * 1.5f) + 6;
}

void CBubble::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (CTheme::UIFont (13.0f));
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.drawFittedText (m_text, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}
