#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

class CGuitarLib;
class CGuitarFrame;
class CScore;


// The displayed name of a chord; the optional outputs receive the root name, the kind text
// and the bass name (empty when the bass equals the root). Copies `score`'s word settings
// into the library first; its naming options (half-diminished, "sus", "no") too. A null
// score names by the shown score's options, which hold without a score too.
void BuildChordName (juce::String& out, CGuitarLib& library, const CGuitarFrame& chord, const CScore* score,
                     juce::String* rootOut = nullptr,
                     juce::String* kindOut = nullptr, juce::String* bassOut = nullptr);

// Splits a typed chord name into root, kind and bass text; true when a bass was found.
// A "/" followed by "9" stays in the kind ("6/9").
bool SplitChordName (CGuitarLib& library, const juce::String& name, juce::String& root, juce::String& kind,
                     juce::String& bass);
