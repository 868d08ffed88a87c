#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// One grid cell of the Text page's lists in their shared look: the selected cell shaded from
// theme colour 3 (at gradientTop) to 40 % of it (at gradientBottom), the others in theme
// colour 16, a frame in theme colour 17 one pixel larger, the text centred within 3 pixels of
// the sides in colour 4 (selected) or 15, squeezed to no less than 0.7.
void PaintToolCell (juce::Graphics& g, juce::Rectangle<int> cell, bool selected, float gradientTop, float gradientBottom,
                    const juce::String& text, const juce::Font& font);

// The tool-panel font of a library or preference font: 10 % larger with large palettes.
juce::Font ToolCellFont (const struct TFontInfo& info);
