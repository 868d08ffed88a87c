/*
 * Labels the slider with the score size and draws a scale of numbers along it.
 */
#include "panels/layout/CSizeSlider.h"
#include "controls/CTheme.h"

CSizeSlider::CSizeSlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow)
{
    setTextBoxStyle (juce::Slider::TextBoxBelow, true, 150, 13);
}

juce::String CSizeSlider::getTextFromValue (double value)
{
    return TRANS ("Score Size") + " = " + juce::String::formatted ("%d", (int) value) + "%";
}

void CSizeSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    g.setFont (CTheme::UIFont (10.0f));
    g.setColour (CTheme::Colour (15));
    // Labels stand 25 intervals apart, so an interval of 1 puts them at steps of 25. An interval
    // of 0 would give a step of 0 and a loop without end, hence the return.
    const double step = 25.0 * getInterval();
    if (step <= 0)
        return;
    for (double v = getMinimum(); v <= getMaximum(); v += step)
    {
        const int x = (int) getPositionOfValue (v);
        g.drawSingleLineText (juce::String::formatted ("%d", (int) v), x, 34, juce::Justification::horizontallyCentred);
    }
}
