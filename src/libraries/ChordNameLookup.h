#pragma once
#include <juce_core/juce_core.h>

// Chord names as typed or imported ("Ebm7/G") looked up in the chord-symbol library. Message
// thread (the library is not locked).

// Index in gGuitarLib of the first voicing of the chord the name denotes in the tuning, or -1.
// The root is a letter a-g (either case) with "#" or "b"; the kind text after it takes the
// usual abbreviations ("m", "min", "maj", "^", "-", "o", "+", "aug", "dim"); "/" and a letter
// name the bass ("6/9" stays a kind). An unknown kind text reads as major.
int LookupChordName (const juce::String& name, int tuning = 0);

// The library's kind text of a MusicXML harmony kind value ("minor-seventh" -> "minor7");
// empty for values the kind table does not hold.
juce::String ChordKindTextOf (const juce::String& xmlKind);
