#pragma once
#include <juce_core/juce_core.h>

struct TImportInfo;

// The presets of the MIDI import's tracks before its options dialog shows them, and the order
// of the rows. Message thread.

// Clef, import tick, split point and pedal marks of every slot, from its note statistics, its
// General MIDI program and its name. Without Map Channels to Staves each slot is judged by
// the totals of its channel records (which stay as read, so a second run gives the same).
void AnalyseTracks (TImportInfo& info);
// Sorts the slots: file order, or score order (imported first, then by instrument family).
void SortTracks (TImportInfo& info, bool scoreOrder);
// The instrument family of a General MIDI program (the score order), its place in the family
// and the family's name; any other program leaves the outputs alone.
void GetGMFamily (int program, int& family, int& index, juce::String& name);

// The pianos, the harpsichord, the clavinet and the harp: played by two hands, split over a
// grand staff or read as one hand a track.
bool IsKeyboardProgram (int program);

extern bool gImportScoreOrder; // the "Score Order" choice, for the rest of the run
