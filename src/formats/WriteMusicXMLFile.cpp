/*
 * Neither function does any work: both simply answer false at once.
 */
#include "formats/WriteMusicXMLFile.h"

bool WriteMusicXMLFile (CScore*, const juce::File&) { return false; }

bool CanWriteMusicXML() { return false; }
