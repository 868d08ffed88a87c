#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// One glyph substitution of a score's font map.
struct TFontMapEntry
{
    uint16_t symbol;    // music-font code point replaced; 0 = entry disabled
    uint16_t fontIndex; // into gFontNames
    uint16_t fontSize;  // points, at the music font's standard size
    uint16_t fontChar;  // code point drawn instead
    int16_t xOffset;    // 1/96 of the current font size
    int16_t yOffset;
};
static_assert (sizeof (TFontMapEntry) == 12);

// A score's font map: entries in insertion order; the first entry for a symbol wins.
using TFontMap = juce::Array<TFontMapEntry>;
