#pragma once
#include <vector>
#include <juce_core/juce_core.h>

// The code points below `limit` that a font family (style bits 1 bold, 2 italic) maps to a
// glyph, in increasing order, read from the font file's character map (the file found through
// fontconfig as the program's text rendering finds it). Empty when no file or map is found.
std::vector<int> CollectFontCodes (const juce::String& family, int style, int limit);

// The family fontconfig ranks first for a sans-serif text among those that map every one of
// `codes`; empty when none does.
juce::String FindFamilyCovering (const std::vector<int>& codes);

// The flat, natural and sharp signs, which track names and texts write and which some text
// faces lack (Liberation Sans has only the sharp): the fallback family is chosen for them.
inline bool IsAccidentalSign (int code) { return code == 0x266d || code == 0x266e || code == 0x266f; }
