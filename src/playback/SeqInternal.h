#pragma once
#include "playback/Sequencer.h"

class CBarItem;
class CRawNote;
class CSlur;

// Helpers the generators share (message thread).

// The chase's part of a note before the start (genBar, curTrack and curTrkBar its own): the trill
// line its staff and voice are under afterwards, as playing it would have left it.
void SeqChaseTrillLine (TSeqState& seq, CRawNote& note);
// A tablature note that copies a note of the notation track above it (genTrack, genBar): it
// is not played again.
bool SeqCopiesNoteAbove (const TSeqState& seq, const CRawNote& note);

// Ring entry (bar, tick) at ringIndex, then the provisional entry of the bar after it, one bar
// length on. Generation writes it, and the ticking thread after the end of the score, while
// the position display reads it: its fields go through SeqStore.
void SeqWriteRing (TSeqState& seq, int bar, int64_t tick);

// The item lies on a track being recorded, inside the recording range, on the recorded staff
// (any staff when both hands are recorded): the take replaces it.
bool SeqRecordingSkip (const TSeqState& seq, const CBarItem& item);
// The same for notes, rests and MIDI data: only when the record filter records this kind and
// the item's voice is an active voice of the score; never for a drum replace, which leaves
// out single drums instead.
bool SeqRecordingSkipVoiceItem (const TSeqState& seq, const CBarItem& item);
// A percussion track recording over a replay of all voices: the notes stay, heads of the
// replaced pitches are left out.
bool SeqDrumReplace (const TSeqState& seq, const TSeqTrack& t);
// The head's pitch is one a drum replace leaves out.
bool SeqIsReplacedPitch (const TSeqState& seq, int pitch);
// The voice's channel in force, else its staff's (0-based).
int SeqItemChannel (const TSeqTrack& t, int voice, int staff);
// A queue node for the play block's track and voice v with its device and port.
TSeqEvent SeqVoiceEvent (const TSeqTrack& t, int voice, int channel, int64_t tick, uint8_t code);
// The voices an item of voice v applies to (bit i: voice i).
unsigned SeqItemVoices (const TSeqTrack& t, int voice, bool allVoices);
// Room for n more events besides the node kept for the bar's end marker. An item needing
// more than the pool could ever hold is let through (its extra events are dropped).
bool SeqHasRoomFor (const TSeqState& seq, int n);
// Patch word of a program switch from a bank (1-based index of the voice's library): the
// bank's bytes over the program; bytes of a bank the device's sound map lacks are 255 (not
// sent).
int32_t SeqBankPatchWord (const TSeqTrack& t, int voice, int bankIndex, int program);

// The kinds of switch a note's marks set, so that earlier switches of a kind are not undone.
struct TNoteSwitches
{
    bool keySwitch = false, program = false, controller = false;
};
// The switches of one mark of a note on `channel`, u being the note's start tick.
void SeqMarkSwitches (TSeqState& seq, const TPlayback& mark, int voice, int channel, int64_t u, TNoteSwitches& has);
// Returns of the switches earlier notes of the voice left, queued just before this note (or
// before its end for a tremolo). tieLength: the tie chain starting at the note, 0 none.
void SeqSwitchReturns (TSeqState& seq, const CRawNote& note, int channel, bool tremolo, int tieLength, const TNoteSwitches& has);
// The legato span of a slur with a played-length percentage, unless one already covers its start.
void SeqSlurLegato (TSeqState& seq, const CSlur& slur);
// Walks this track's items of `bar` at `tick` for a measure repeat; the walk's own place is
// kept.
void SeqWalkRepeatedBar (TSeqState& seq, int bar, int64_t tick);
