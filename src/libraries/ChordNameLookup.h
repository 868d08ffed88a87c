#pragma once
#include <juce_core/juce_core.h>

// Chord names as typed or imported ("Ebm7/G") looked up in the chord-symbol library. Message
// thread (the library is not locked).

// A typed chord name taken apart: the root and bass letters (a-g, either case, "#" or "b"/"B"
// after them), and the kind text lowercased, without blanks, brackets and commas (unless it
// holds "(5)"), its abbreviations spelled out ("m" -> "minor", "+" -> "aug", ...).
struct TChordNameParts
{
    bool hasRoot = false;
    int root = 0;          // pitch class 0-11
    bool rootFlat = false; // named with a flat
    bool hasBass = false;  // a "/" and a letter ("6/9" stays a kind)
    int bass = 0;
    bool bassFlat = false;
    juce::String kindText;
    int kind = -1;         // the library kind whose name the kind text is; -1 none or empty
};
TChordNameParts ParseChordNameParts (const juce::String& text);

// Index in gGuitarLib of the first voicing of the chord the name denotes in the tuning, or -1.
// The root is a letter a-g (either case) with "#" or "b"; the kind text after it takes the
// usual abbreviations ("m", "min", "maj", "^", "-", "o", "+", "aug", "dim"); "/" and a letter
// name the bass ("6/9" stays a kind). An unknown kind text reads as major.
int LookupChordName (const juce::String& name, int tuning = 0);

// The library's kind text of a MusicXML harmony kind value ("minor-seventh" -> "minor7");
// empty for values the kind table does not hold.
juce::String ChordKindTextOf (const juce::String& xmlKind);
