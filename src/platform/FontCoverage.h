#pragma once
#include <vector>
#include <juce_core/juce_core.h>

// The code points below `limit` that a font family (style bits 1 bold, 2 italic) maps to a
// glyph, in increasing order, read from the font file's character map (the file found through
// fontconfig as the program's text rendering finds it). Empty when no file or map is found.
std::vector<int> CollectFontCodes (const juce::String& family, int style, int limit);
