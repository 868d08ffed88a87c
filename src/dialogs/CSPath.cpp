/*
 * Colours the framework's path list and draws its bevel after the children, because the list and
 * buttons would cover anything drawn in an ordinary paint.
 */
#include "dialogs/CSPath.h"
#include "controls/CTheme.h"

CSPath::CSPath()
{
    setColour (juce::ListBox::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::highlightColourId, CTheme::Colour (57));
    setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    setColour (juce::TextButton::buttonOnColourId, juce::Colours::white);
}

void CSPath::paintOverChildren (juce::Graphics& g)
{
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, getWidth(), getHeight(), 2, juce::Colours::darkgrey, juce::Colours::white,
                                     true, true);
}
