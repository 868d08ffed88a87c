#pragma once
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include "playback/TSeqState.h"

class CRawNote;
class CRest;
class CData;
class CKeySig;
class CDynamic;
class CHairpin;
class CExpression;
class CGlissando;
class CSlur;
class CGraphic;
class CBend;
class CPedal;
class CSymbol;
class CHarpPed;
class CGuitarFrame;
struct TPlayEvent;

// The score sequencer: generation on the message thread, dispatch on the ticking thread.

// ---- dispatch
// One sequencer tick; called with the hub's lock held. False when a hub call failed twice
// for the same event (the event is then dropped and counted; the tick still advances).
bool PlayTick (TSeqState& seq);
// Sends one message of an event through gCurMidi, doubled to the next voice when asked.
bool SeqSendEvent (TSeqState& seq, const TSeqEvent& event, const juce::MidiMessage& message);
// Another sounding note (due by `now`) that holds the key of `e` on its device, port and
// channel and ends with a note-off, or null.
const TSeqEvent* SeqOtherHolder (const TSeqQueue& queue, const TSeqEvent& e, int64_t now);
struct TSeqPosition
{
    int32_t bar;
    int32_t tick;
};
// Playback position (bar in playback order, ticks into it) from the ring.
void SeqGetPosition (const TSeqState& seq, TSeqPosition& position);
// The track's last note activity (velocity, 0 off) reported by dispatch; the main view polls it.
int SeqGetTrackActivity (int track);

// ---- generation
// Queues the items of the bar being generated that start inside the window: `ticks` past
// where the last fill stopped, or past the play position when playback has caught up with it.
// Each track resumes where it stopped; a bar whose items are all queued is finished (its end
// marker queued, the next bar chosen) and the call ends there: at most one bar per call.
void FillAhead (TSeqState& seq, int ticks);
// The rest of genTrack's track bar of genBar up to the window's end; false when the pool ran
// out (resumed later).
bool SeqWalkTrack (TSeqState& seq);
// The bar after `bar` in playback order, or null at the end of playback.
CBar* SeqNextBar (TSeqState& seq, const CBar& bar);
// The index of the bar SeqNextBar would choose after `bar` (-1 for the end of playback),
// leaving the repeats, endings and jumps as they are.
int SeqPeekNextBar (TSeqState& seq, const CBar& bar);
bool GenNote (TSeqState& seq, CRawNote& note, CBar& bar);
bool GenRest (TSeqState& seq, CRest& rest, CBar& bar);
bool GenData (TSeqState& seq, CData& data);
bool GenKeySig (TSeqState& seq, CKeySig& keySig);
// Velocity dynamics set the voice's span; controller dynamics queue controllers.
bool GenDynamic (TSeqState& seq, CDynamic& dynamic);
// Velocity hairpins set the voice's span; controller hairpins queue a ramp of controllers.
bool GenHairpin (TSeqState& seq, CHairpin& hairpin);
// Tempo changes and ramps, note alterations, patches, key switches and controllers.
bool GenExpression (TSeqState& seq, CExpression& expression);
// A run of notes from the start note toward the end note: chromatic, on the harp's strings,
// or on the white keys.
bool GenGlissando (TSeqState& seq, CGlissando& glissando);
// channelNumber (1-based; below 1 nothing) for the voice (or every voice on its device);
// the voice's own default channel undoes an earlier change.
void SeqSetVoiceChannel (TSeqState& seq, int channelNumber, int voice, bool allVoices);
// The switches of one playback record at its start (count 1) or start and end (count 2);
// `keep` remembers them as the voice's item switches. False when the pool ran out.
bool SeqQueueSwitches (TSeqState& seq, const TPlayEvent& pe, int count, bool keep);
// Velocity and duration overrides of the record's voice, and its pause.
void SeqApplyPlaybackSpans (TSeqState& seq, const TPlayEvent& pe);
// Items that play through their playback records (switches and spans); slurs also set the
// voice's legato, symbols also play measure repeats, harp pedals tune the harp's strings,
// guitar frames strum their chord.
bool GenSlur (TSeqState& seq, CSlur& slur);
bool GenGraphic (TSeqState& seq, CGraphic& graphic);
bool GenSymbol (TSeqState& seq, CSymbol& symbol);
bool GenHarpPedal (TSeqState& seq, CHarpPed& pedal);
bool GenGuitarFrame (TSeqState& seq, CGuitarFrame& frame);
// A bend leaves its playback record for the voice's next note, which applies it as a mark.
bool GenBend (TSeqState& seq, CBend& bend);
// A pedal presses its controller at its start, lifts and presses again around each change
// point and lifts at its end, 10 clocks before (and after) each point.
bool GenPedal (TSeqState& seq, CPedal& pedal);
// Velocity of one note event, 1-127.
int SeqNoteVelocity (TSeqState& seq, TSeqTrack& track, int bar, int slot, int voice, int clock, int velocity, int velType, int velValue);

// ---- start and stop
// Prepares playback of `score` from (startBar, startClock); returns the result of the final
// start or continue message.
bool StartPlay (TSeqState& seq, CScore& score, const TTimeRange& range, int startBar, int startClock, int preRoll, bool chase, bool init);
// How far before `startClock` of the first bar its grace notes start (0 when none does): the
// lead-in a pass from the piece's start gives them, so that they sound before their notes. At most
// a whole note.
int SeqGraceLeadIn (CScore& score, int startClock);
void StopPlay (TSeqState& seq);
// track -1: all tracks.
void SeqSilence (TSeqState& seq, int track, bool keepChannels);
void SeqResetTracks (TSeqState& seq);
void ChaseControllers (TSeqState& seq, int firstTrack, int lastTrack);
// Pitches of the selected heads of the score's first selected note (raw notes included), each
// once: the drums a percussion recording replaces.
std::vector<int32_t> SeqSelectedDrumPitches (CScore& score);
void SeqChase (TSeqState& seq, bool forStop);
