#pragma once
#include <juce_core/juce_core.h>
#include "score/TLayoutContext.h"

class CArtist;
class CScore;

// Reads a score document of the old big-endian Mac edition (first chunk "KSDC") into a
// freshly constructed score: 0, 3 when the first chunk is not "KSDC", 10 for a damaged file.
// Exceptions of the score operations it calls pass through. Laid out with `measuring` in
// `modes`. Message thread.
int ReadMacScoreFile (CScore& score, const juce::File& file, CArtist* measuring, TLayoutModes modes);

