#pragma once
#include <juce_core/juce_core.h>

class CArtist;
class CScore;

// Writes the score as an uncompressed MusicXML file: the document goes to a temporary file in
// the target's folder that is renamed over the target. True when written; on failure the old
// file stays as it was. The score must be in page layout (not in scroll mode) for the call.
// measuring: the artist the caller measures with (the score's fonts are lent to it).
bool WriteMusicXMLFile (CScore* score, CArtist* measuring, const juce::File& path);
