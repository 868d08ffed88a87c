#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// The width a note takes per duration, in hundredths of a staff space. Copied by value.
class CChunkFile;

struct TNoteSpacing
{
    struct Row
    {
        int16_t normal;
        int16_t dotted;
        int16_t triplet;
        int16_t reserved; // always 0, never stored
    };
    Row rows[8];             // Breve, Whole, Half, Quarter, Eighth, Sixteenth, ThirtySecond, SixtyFourth
    int16_t graceSpaceAround; // default 50
    int16_t graceSpaceAfter;  // default 0
};

enum ENoteSpacingMode : int
{
    kSpacingNormal = 0,
    kSpacingFibonacci = 1,
    kSpacingProportional = 2 // any other value acts as this
};

extern const char* const gDurationWords[8];
extern const char* const gSpacingKindWords[3];

// Normal mode at factor 1, grace space 50 around and 0 after.
void SetDefaultNoteSpacing (TNoteSpacing& s);
// Recomputes the eight rows from the mode's base widths times factor (no width below 120);
// the grace values stay.
void ApplyNoteSpacingMode (TNoteSpacing& s, int mode, float factor);
// Width for a duration index (clamped to 0-7); dotted wins over triplet.
int GetNoteSpacing (const TNoteSpacing& s, int durationIndex, bool bDotted, bool bTriplet);
// The 26 attributes of a "NoteSpacing" element; a missing attribute keeps its value.
void ReadNoteSpacing (TNoteSpacing& s, const juce::XmlElement& e);
void WriteNoteSpacing (const TNoteSpacing& s, juce::XmlElement& e);
// Reads a stand-alone file whose root is "NoteSpacing"; false (record unchanged) otherwise.
bool LoadNoteSpacingFile (TNoteSpacing& s, const juce::File& file);
// Writes a stand-alone file (extension forced to ".xml"); false when it could not be written.
bool SaveNoteSpacingFile (const TNoteSpacing& s, const juce::File& file);
// Asks for a file in the "Note Spacing" library folder and writes the settings to it.
void SaveNoteSpacingAs (const TNoteSpacing& s);
// Reads the note-spacing chunk of an old-format score file: up to 32 big-endian int16 in
// twentieths of a staff space, placed row by row (normal, dotted, triplet, reserved) from
// the Whole row on; the Breve row, the grace values and what lies beyond the SixtyFourth row
// are kept. A short chunk fills only what it holds.
void ReadOldNoteSpacing (TNoteSpacing& s, CChunkFile& file, int32_t tag);
