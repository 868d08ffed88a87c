#pragma once
#include "playback/Sequencer.h"

class CBarItem;

// Helpers the generators share (message thread).

// The item lies on a track being recorded, inside the recording range, on the recorded staff
// (any staff when both hands are recorded): the take replaces it.
bool SeqRecordingSkip (const TSeqState& seq, const CBarItem& item);
// The voice's channel in force, else its staff's (0-based).
int SeqItemChannel (const TSeqTrack& t, int voice, int staff);
// A queue node for the play block's track and voice v with its device and port.
TSeqEvent SeqVoiceEvent (const TSeqTrack& t, int voice, int channel, int64_t tick, uint8_t code);
// The voices an item of voice v applies to (bit i: voice i).
unsigned SeqItemVoices (const TSeqTrack& t, int voice, bool allVoices);
// Room for n more events besides the node kept for the bar's end marker. An item needing
// more than the pool could ever hold is let through (its extra events are dropped).
bool SeqHasRoomFor (const TSeqState& seq, int n);
