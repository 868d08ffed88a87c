#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include "app/CStdArray.h"

// The built-in table of 196 instruments: name, picture, family, General MIDI program and
// drum key, and MusicXML instrument-sound id.
struct TInstrumentInfo
{
    const char* name;
    const char* image;   // embedded picture resource name
    int family;          // 0-10 (4 unused)
    int16_t program;     // General MIDI program, -1 for drum rows
    const char* soundId; // MusicXML instrument-sound id, words separated by "."
    int drumKey;         // General MIDI drum key, -1 for non-drums, 0 for kits
};

constexpr int kNumInstruments = 196;
extern const TInstrumentInfo gInstrumentTable[kNumInstruments];

// One row's name and sound id, as MusicXML matching searches them.
struct TInstrumentSound
{
    char name[32];
    char soundId[64];
};
using TInstrumentSoundList = CStdArray<TInstrumentSound>;
extern TInstrumentSoundList gInstrumentSounds;

// Row texts; empty (or -1) for rows outside 0-195.
juce::String GetInstrumentName (int row);
juce::String GetInstrumentImageName (int row);
int GetInstrumentProgram (int row);
// The row's picture: the embedded image of its name (a placeholder card: the artwork has no
// public source). Null outside the table.
juce::Image GetInstrumentImage (int row);
// Appends one row per distinct picture, families in display order.
void GetInstrumentImageRows (CStdArray<int>& out);
// Row for a track name (numbers and a plural or Roman-numeral ending ignored), then by
// program and drum key; 0 when nothing matches.
int FindInstrumentByName (const juce::String& trackName, int program, int drumKey);
// Empties the list, then one record per row.
void BuildInstrumentSounds (TInstrumentSoundList& list);
// Eight word codes of a "."-separated id: per word the sum of its lower-cased character
// codes, spaces and hyphens not counted; unused codes are 0.
void ParseSoundWords (const juce::String& text, uint16_t codes[8]);
// Index of the record whose sound id best matches the target codes; -1 when the list is
// empty or nothing shares a word.
int FindInstrumentSound (const TInstrumentSoundList& list, const uint16_t target[8]);
// Same for a sound id text; the misspelled ids of older tables are understood too.
int FindInstrumentSound (const TInstrumentSoundList& list, const juce::String& soundId);
