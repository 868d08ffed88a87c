#pragma once
#include <juce_core/juce_core.h>

class CScore;

// Writes the score as a MusicXML file.
// Stand-in for now: the MusicXML writer comes with the interchange work; nothing is written
// and false is returned.
bool WriteMusicXMLFile (CScore* score, const juce::File& path);
// False while the writer is the stand-in: the export command is disabled.
bool CanWriteMusicXML();
