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

// Empties the map and reads every child of a "FontMap" element. Fonts that are not
// installed (or not named) map to the music font.
void ReadFontMap (TFontMap& map, const juce::XmlElement& element);
// One "character" child per entry.
void WriteFontMap (const TFontMap& map, juce::XmlElement& element);
// Stand-alone font map files (root "FontMap"); false when the file is missing, damaged or
// has another root (map unchanged), or could not be written.
bool LoadFontMapFile (TFontMap& map, const juce::File& file);
bool SaveFontMapFile (const TFontMap& map, const juce::File& file);
// Ask for a file in the "Font Map" library folder, then load or save it.
void LoadFontMap (TFontMap& map);
void SaveFontMap (const TFontMap& map);
