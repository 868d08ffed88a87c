#pragma once
#include <juce_core/juce_core.h>

class CScore;

// Writes the score as a Standard MIDI File and reports its own write errors.
// Stand-in for now: the MIDI file writer comes with the playback work; nothing is written
// and false is returned.
bool ExportMidiFile (CScore* score, const juce::File& path);
