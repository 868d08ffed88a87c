#pragma once
#include <juce_core/juce_core.h>
#include "playback/TImportInfo.h"

class CMidiFile;
class CScore;

// The MIDI file import. Results: 0 success, 1 cancelled, 2 out of memory (a bar or item could
// not be made), 3 not a usable MIDI file. Message thread; the score is info.file->m_pScore.

// File > Open of a ".mid" file into a fresh score: loads it (2 when it cannot be read) and runs
// the import with the options dialog when convert is set. The result is also left in
// gLastError. On success an empty title becomes the file's name, as does the score's name.
int ImportMidiScore (CScore& score, const juce::File& file, bool convert);

// Reads the header (more than 128 tracks are cut to 129 for format 1, 128 for format 0) and
// runs the pre-scan; with showDialog the options dialog (through the modal seam) and the
// conversion under a progress window follow. Without it nothing is converted.
int ImportMidiFile (TImportInfo& info, CMidiFile& file, const juce::String& name, bool showDialog);
// Converts the pre-scanned file into the score: tracks, conductor, notes, transcription,
// instruments and layout.
int ConvertMidiImport (TImportInfo& info);
bool CreateImportTracks (TImportInfo& info);
int ConvertImportTracks (TImportInfo& info);
// File track 0: meters, tempo marks, key changes, markers; the title and copyright texts.
int ImportConductor (CMidiFile& file, juce::String& title, juce::String& copyright);
// One file track (channel -1: all channels, else only that channel) into score track
// scoreTrack: raw notes, MIDI data, pedal marks, patch changes, lyrics, key signatures.
int ImportTrack (CMidiFile& file, int fileTrack, int scoreTrack, int channel, int split, bool sustain, bool volume);
// Whether the slot's track holds notes that start while an earlier note of clearly different
// length sounds at the same grid position, twice or more.
bool NeedsTwoVoices (TImportInfo& info, int slot, int grid);
// Up to four title lines from a text: lines end at ';', CR or LF and are at most 63 characters.
juce::StringArray SplitTitleLines (const juce::String& text);
