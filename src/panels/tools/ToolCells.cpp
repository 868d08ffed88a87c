/*
 * Paints one cell of a tool list and derives the font its text is drawn in; neither function keeps
 * state.
 */
#include "panels/tools/ToolCells.h"
#include "app/TFontInfo.h"
#include "app/TPreferences.h"
#include "controls/CTheme.h"

void PaintToolCell (juce::Graphics& g, juce::Rectangle<int> cell, bool selected, float gradientTop, float gradientBottom,
                    const juce::String& text, const juce::Font& font)
{
    const juce::Colour shade = CTheme::Colour (3);
    if (selected)
        g.setGradientFill (juce::ColourGradient (shade, 0.0f, gradientTop, shade.withAlpha (0.4f), 0.0f, gradientBottom, false));
    else
        g.setColour (CTheme::Colour (16));
    // The fill comes before the frame, which would otherwise be partly painted over.
    g.fillRect (cell);
    g.setColour (CTheme::Colour (17));
    g.drawRect (cell.withSize (cell.getWidth() + 1, cell.getHeight() + 1), 1);
    g.setColour (CTheme::Colour (selected ? 4 : 15));
    g.setFont (font);
    g.drawFittedText (text, cell.reduced (3, 0), juce::Justification::centred, 1, 0.7f);
}

juce::Font ToolCellFont (const TFontInfo& info)
{
    TFontInfo f = info;
    if (gPrefs.m_bLargeTools != 0)
        f.size = (int16_t) (f.size * 1.1);
    // The cast drops the fraction: with large tools a size of 12 becomes 13.2, then 13.
    return MakeFont (gFontNames, f);
}
