#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

class CGuitarLib;
class CGuitarFrame;

// The settings chord naming reads from the shown score. The document layer keeps them
// current (score shown, its "Chords" word settings and options); without a score the
// library's own word settings apply.
struct TChordNameOptions
{
    bool bScoreOpen = false;
    uint8_t wordIndices[5] {}; // the shown score's major, minor, major7, sus and aug settings
    bool bHalfDim = false;     // 0x449 chords are named and recognised as half-diminished
    bool bOmitSus4 = false;    // "sus4" is written "sus"
    bool bReplaceOmit = false; // "omit" is written "no"
};
TChordNameOptions& GetChordNameOptions();

// The displayed name of a chord; the optional outputs receive the root name, the kind text
// and the bass name (empty when the bass equals the root). Copies the shown score's word
// settings into the library first.
void BuildChordName (juce::String& out, CGuitarLib& library, const CGuitarFrame& chord, juce::String* rootOut = nullptr,
                     juce::String* kindOut = nullptr, juce::String* bassOut = nullptr);

// Splits a typed chord name into root, kind and bass text; true when a bass was found.
// A "/" followed by "9" stays in the kind ("6/9").
bool SplitChordName (CGuitarLib& library, const juce::String& name, juce::String& root, juce::String& kind,
                     juce::String& bass);
