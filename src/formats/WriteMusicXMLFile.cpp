#include "formats/WriteMusicXMLFile.h"

bool WriteMusicXMLFile (CScore*, const juce::File&) { return false; }
