#pragma once
#include <juce_core/juce_core.h>

class CScore;
class CItemArray;

// Reads a score document of the old big-endian Mac edition (first chunk "KSDC") into a
// freshly constructed score: 0, 3 when the first chunk is not "KSDC", 10 for a damaged file.
// Exceptions of the score operations it calls pass through. Message thread.
int ReadMacScoreFile (CScore& score, const juce::File& file);

// The lyric lines of the old document read last (Mac or PC version 2), until the next such
// read empties it; the lyric items take their syllables from it after reading.
CItemArray& OldLyricLines();
