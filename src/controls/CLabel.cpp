/*
 * Colours label text: panel labels refresh from the theme at each paint, dialog labels only in
 * ThemeChanged.
 */
#include "controls/CLabel.h"
#include "controls/CTheme.h"

void CLabel::paint (juce::Graphics& g)
{
    if (! IsDialogControl())
        setColour (juce::Label::textColourId, CTheme::Colour (15));
    juce::Label::paint (g);
}

void CLabel::ThemeChanged()
{
    setColour (juce::Label::textColourId, IsDialogControl() ? juce::Colour (0xFFFFFFFFu) : CTheme::Colour (15));
}
