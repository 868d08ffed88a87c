/*
 * Paints a table header from left to right: a background first, then each visible column's
 * gradient, dividing line and title on top of it.
 */
#include "dialogs/CTableHeaderComponent.h"
#include "controls/CTheme.h"

void CTableHeaderComponent::paint (juce::Graphics& g)
{
    const int h = getHeight();
    const auto gradient = [h] (float x) {
        return juce::ColourGradient (juce::Colours::white, x, 0.0f, juce::Colours::silver, x, (float) h, false);
    };
    g.setGradientFill (gradient (0.0f));
    g.fillRect (0, 0, getWidth() - 1, h);
    g.setFont (CTheme::UIFont (12.0f).boldened());
    // Right edge of the last visible column, where the closing line goes; it stays 0 when no
    // column is visible.
    int right = 0;
    const int n = getNumColumns (true);
    for (int i = 0; i < n; ++i)
    {
        const auto r = getColumnPosition (i);
        g.setGradientFill (gradient ((float) r.getX()));
        g.fillRect (r);
        if (i > 0)
        {
            g.setColour (juce::Colours::grey);
            g.drawVerticalLine (r.getX(), 0.0f, (float) h);
        }
        g.setColour (juce::Colours::darkgrey);
        g.drawText (getColumnName (getColumnIdOfIndex (i, true)), r, juce::Justification::centred, false);
        right = r.getRight();
    }
    g.setColour (juce::Colours::darkgrey);
    g.drawVerticalLine (right, 0.0f, (float) h);
}
