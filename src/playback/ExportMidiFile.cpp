#include "playback/ExportMidiFile.h"

bool ExportMidiFile (CScore*, const juce::File&) { return false; }
