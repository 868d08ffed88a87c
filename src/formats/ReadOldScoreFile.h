#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "score/TLayoutContext.h"

class CArtist;
class CChunkFile;
class CScore;

// One entry of the per-character font map of an older binary document ("FMAP"): the music
// character code c is drawn as fontChar of font fontIndex at size, moved by the offsets.
struct TOldFontChar
{
    uint8_t used;
    uint8_t size;
    int16_t fontChar;
    int16_t fontIndex;
    int16_t xOffset; // page units
    int16_t yOffset;
};

struct TOldFontMap
{
    TOldFontChar chars[256] {};
};

// The "FMAP" chunk: 3 int16, then 256 ten-byte entries. Another tag or a cut chunk leaves the
// entries not read unused.
void ReadOldFontMap (TOldFontMap& map, CChunkFile& file);

// Reads a binary score document ("KSSC") into a freshly constructed score: the header, the
// record lists, the measures' and track bars' items and the tagged chunks, then the repairs of
// older versions and the score-wide conversions. Returns 0; failures are thrown as TError
// codes: 3 not such a document (or a list tag missing), 5 written for a newer program, 10
// damaged, 2 out of memory. Laid out with `measuring` in `modes`. Message thread.
int ReadOldScoreFile (CScore& score, const juce::File& file, CArtist* measuring, TLayoutModes modes);
// The "KSSC" header chunk into the score's settings and the version globals (gFileVersion,
// gFileRelease, gOldFile, gMacFile).
int ReadOldScoreHeader (CScore& score, CChunkFile& file);
// Everything after the header.
void ReadOldScoreBody (CScore& score, CChunkFile& file, CArtist* measuring, TLayoutModes modes);
