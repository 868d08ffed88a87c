#pragma once
#include <vector>
#include <juce_core/juce_core.h>

// The code points below `limit` that a font family (style bits 1 bold, 2 italic) maps to a
// glyph, in increasing order, read from the font file's character map (the file found through
// fontconfig as the program's text rendering finds it). Empty when no file or map is found.
std::vector<int> CollectFontCodes (const juce::String& family, int style, int limit);

// True when the face of the family and style maps `code` to a glyph. A family whose file or map
// cannot be read answers true: nothing would draw the code better. The map is read once for
// each family and style. Any thread.
bool FontHasCode (const juce::String& family, int style, int code);

// The installed family that fontconfig prefers for `code` near `family` and style and whose face
// has a glyph for it; empty when none has. Remembered for each code, family and style. Any thread.
juce::String FindFamilyWithCode (const juce::String& family, int style, int code);

// A code that a text face may lack and another face supply: ASCII is in every text face (and a
// music face's ASCII draws as it always has), the private use area holds the music glyphs.
inline bool MayComeFromAnotherFace (juce::juce_wchar c) { return c >= 0x80 && (c < 0xE000 || c > 0xF8FF); }
