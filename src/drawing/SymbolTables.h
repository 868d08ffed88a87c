#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

class CArtist;

// Fixed tables tying symbol numbers to music-font code points and names.

constexpr int kNumAccidentalGlyphs = 11;
// By accidental code: 0 none, 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat, 6-10 our own.
extern const int gAccidentalGlyphs[kNumAccidentalGlyphs];

// Notehead glyph of head type 0-17, black or open; stems down differ in type 14. 0 outside.
int GetNoteheadGlyph (int headType, bool open, bool stemUp);

// Placement of a symbol or articulation: the glyph above (or only form), the glyph below,
// three placement codes and four distances read by note-mark placement.
struct TSymbolInfo
{
    int32_t glyph;
    int32_t otherGlyph;
    int32_t codes[3];
    int32_t distances[4];
};
static_assert (sizeof (TSymbolInfo) == 36);

// Code point of a character of the old symbol font; 0 = no glyph, also for ch outside 0-255.
int LegacyCharToGlyph (int ch);
// Untranslated names; empty outside 0-36 and 0-11.
juce::String GetArticulationName (int index);
juce::String GetJazzArticulationName (int index);
// Name of a mark index (articulations, jazz marks, techniques, sound-map words); false and
// `name` untouched for an index without one.
bool GetMarkName (int mark, juce::String& name, bool plain);
// Ids 0-52, 70-82, 100-115 and 250-253; null for any other id.
const TSymbolInfo* GetSymbolInfo (int id);
// Wavy-line segment glyph of index 0-6; 0 outside.
int GetLineGlyph (int index);
// Page units kept after a barline of that kind by end-of-system courtesy signs.
int GetBarlineGap (int barlineKind);
// The decimal digits of number; unless plain, as the time-signature digit glyphs U+E080-E089.
juce::String MeterDigits (int number, bool plain);
// Draws a time signature's numbers into artist (a bottom of 0 is not drawn); returns the x after them.
int DrawMeterDigits (CArtist& artist, int x, int yTop, int yBottom, int top, int bottom, bool asText);
// A time-signature parenthesis spanning top-bottom; returns the x after it.
int DrawParenthesis (CArtist& artist, int x, int top, int bottom, bool left);
