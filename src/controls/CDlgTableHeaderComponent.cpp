/*
 * Paints the column titles over a shaded, bevelled bar, reading names and positions from the
 * header at each paint, so a resized column needs no extra bookkeeping.
 */
#include "controls/CDlgTableHeaderComponent.h"

void CDlgTableHeaderComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::grey, 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, w, h, 3, juce::Colours::grey, juce::Colours::white, true, true);
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (12.0f));
    const int count = getNumColumns (true);
    for (int id = 1; id <= count; ++id)
    {
        const auto r = getColumnPosition (getIndexOfColumnId (id, true));
        if (r.isEmpty())
            continue;
        // The x passed is the column's middle, as centred text needs; the baseline lies 6 above
        // the bottom, at 14 in a header 20 high.
        g.drawSingleLineText (getColumnName (id), r.getX() + r.getWidth() / 2, h - 6, juce::Justification::horizontallyCentred);
        // Drawn on the column's last pixel: one at 0 with a width of 80 has its line at 79.
        g.drawVerticalLine (r.getRight() - 1, 0.0f, (float) h);
    }
}
