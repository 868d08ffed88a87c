#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// The built-in chord-kind table, the chord-word abbreviation lists and the note names.

constexpr int kNumChordKinds = 84;

struct TChordKind
{
    const char* name;       // generic text of the chord suffix
    int16_t mask;           // bit k: an interval of k semitones above the root; also the kind's id
    const char* xmlKind;    // MusicXML harmony kind value
    const char* degree1;    // MusicXML degree texts, "" when none
    const char* degree2;
};
extern const TChordKind gChordKinds[kNumChordKinds];

// The kind's name; empty for kinds outside 0-83.
juce::String GetChordTypeName (int kind);
// The kind's interval mask; 0 for kinds outside 0-83.
int GetChordKindMask (int kind);
// The MusicXML columns of a kind; all empty for kinds outside 0-83.
void GetChordKindInfo (int kind, juce::String& kindValue, juce::String& degree1, juce::String& degree2);
// Mask as first published for kinds whose mask was corrected; equals GetChordKindMask otherwise.
// Old files may carry these masks.
int GetChordKindLegacyMask (int kind);

// Abbreviation lists, chosen by the five chord-word settings.
enum EChordWordList : int
{
    kWordMajor,     // majorIndex
    kWordMinor,     // minorIndex
    kWordMajor7,    // major7Index
    kWordSus,       // susIndex
    kWordAdd,       // susIndex
    kWordOmit,      // susIndex
    kWordAug,       // augIndex
    kWordDim,       // augIndex
    kWordHalfDim,   // augIndex
    kNumChordWordLists
};
// Entry `index` of a list; an index outside the list gives entry 0.
juce::String GetChordWord (int list, int index);

// Note name of a pitch class (taken modulo 12): sharp names, or with bFlat the flat names
// (German flat names, "B" and "H", when germanNames is set).
juce::String GetNoteName (int pitchClass, bool bFlat, bool germanNames);
