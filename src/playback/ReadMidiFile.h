#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "playback/TImportInfo.h"

struct TMeter;

// The pre-scan of a MIDI file import: walks every track of info.file once and fills the
// slots (names, keys, channels, note statistics), the bar count and the first track's note
// list. 0 success, 3 not a usable MIDI file (no "MThd", format above 1, division 0 or
// time-code, a missing or damaged track chunk). The caller has read the header and cut the
// track count. Message thread.
int ReadMidiFile (TImportInfo& info);

// A time-signature event's meter: numerator at least 1, denominator 2^byte1 with byte1 at most
// 6; the multiplier (8 / byte3) x 480 with byte3 outside 1-8 read as 8. False for a body of
// fewer than 4 bytes (nothing changed).
bool ReadTimeSignature (const CMidiFile& file, const TMidiEvent& event, TMeter& meter, int64_t& multiplier);
// Key code of a key-signature event: 0 none, 1-7 flats, 8-14 sharps; -1 for a short body.
int ReadKeyCode (const CMidiFile& file, const TMidiEvent& event);
// Moves the event's bar on while its tick lies at or past the bar's end (a note-off on a bar
// line stays in the bar it ends); false when the event lies past CMidiFile::kMaxBars.
bool AdvanceBars (TMidiEvent& event);
// A note-off, or a note-on of velocity 0.
bool IsNoteOff (const TMidiEvent& event);
// The General MIDI name a slot takes from a channel: the drum sound of a single note on
// channel 10 (0-based 9), "Drums" for more, else the program's instrument; "" for none.
juce::String ChannelName (int channel, const TImportChannel& stats);
