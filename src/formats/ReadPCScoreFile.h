#pragma once
#include <juce_core/juce_core.h>
#include "score/TLayoutContext.h"

class CArtist;
class CScore;

// Reads a score document of the old PC edition, version 2 (first bytes "KSP0" or "KSP1";
// little-endian record arrays, data blocks and tagged chunks) into a freshly constructed
// score: 0, or 3 for a file without its score record or with a damaged record array.
// Exceptions of the score operations it calls pass through. Laid out with `measuring` in
// `modes`. Message thread.
int ReadPCScoreFile (CScore& score, const juce::File& file, CArtist* measuring, TLayoutModes modes);
