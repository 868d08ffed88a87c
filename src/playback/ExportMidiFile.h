#pragma once
#include <juce_core/juce_core.h>

class CScore;
class CMidiFile;

// The File menu's MIDI export: the score as a Standard MIDI File of format 1, 480 ticks per
// quarter. Playback is stopped first; the file is written beside the target and moved over
// it only when complete, so a failed export leaves an old file as it was. A failure shows
// "File Write Error" ("Memory Error" or "Unknown Error") through the modal seam.
// Returns true when the file was written. Message thread.
bool ExportMidiFile (CScore* score, const juce::File& path);

// Writes the writer's score into `out` (already open): header, conductor track, then each
// playing track played alone through the sequencer. 0 success, 2 no memory, otherwise the
// last error left by the writing (11 when the stream failed).
int WriteMidiFile (CMidiFile& writer, juce::OutputStream& out);
