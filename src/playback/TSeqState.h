#pragma once
#include <cstdint>
#include <vector>
#include "playback/TSeqQueue.h"
#include "score/TPlayback.h"
#include "score/TTimeRange.h"

class CScore;
class CTrack;
class CTrkBar;
class CBar;

// Per-voice (or per-staff) state of a spanning playback item. Positions are slots of a bar
// (dynamics, hairpins, legato, ottavas) or clocks (velocity and duration overrides).
struct TSeqSpan
{
    int32_t value;      // velocity, legato or duration percentage, or semitone shift
    int32_t steps[5];   // hairpins: velocity steps 2-6
    int32_t lastValue;  // hairpins: the seventh step; otherwise a copy of value
    int32_t startBar;   // -1: no span
    int32_t startPos;
    int32_t endBar;     // 32767: open to the end
    int32_t endPos;
    int32_t voice;      // -1: all voices
    int32_t staff;
    int32_t kind;
    int32_t endStaff;

    bool HasStart() const { return startBar != -1; }
    // (startBar, startPos) <= (bar, pos) <= (endBar, endPos), bars first.
    bool Contains (int bar, int pos) const;
    // (bar, pos) at or after the start.
    bool StartsBy (int bar, int pos) const;
};

// A switch a mark or an item left in force (key switch, program or controller).
struct TSwitchRecord
{
    int32_t device;
    int32_t port;
    int32_t bank;    // program switches: 1-based bank index, 0 none
    uint8_t channel;
    uint8_t voice;
    uint8_t value;   // key switch pitch (1-based), program (1-based) or controller; 0 none
    uint8_t ret;     // return pitch, program or controller value
    uint8_t velocity;
    uint8_t retVelocity;
};

// A trill's line over the later notes of its staff and voice: they trill on, as the trill does, to the end
// the page draws. Its upper note goes on with them while they keep the trilled note's staff
// position; an accidental mark over one of them alters it from there on.
struct TSeqTrillLine
{
    uint8_t active;
    uint8_t auxFirst;
    uint8_t clocks;
    uint8_t style;
    int32_t startBar, startSlot;
    int32_t endBar, endSlot; // bars counted from the score's start
    int32_t sPos;            // the staff position the accidental and interval belong to
    int32_t accidental;      // kNoOrnamentAccidental: the key's
    int32_t interval;        // semitones, 0 the step above
};

// The play block of one track.
struct TSeqTrack
{
    uint8_t track;
    uint8_t audible; // also read by the dispatcher: touched through SeqLoad/SeqStore
    uint8_t generated;
    uint8_t recording;
    uint8_t doubleVoice[8];
    uint8_t voiceAudible[8]; // likewise
    uint8_t harpScale[7];
    int32_t voiceCount;
    TSeqSpan dynamics[8];
    TSeqSpan hairpin[8];
    TSeqSpan legato[8];
    TSeqSpan velocityOverride[8];
    TSeqSpan durationOverride[8];
    int32_t channelExpiry[8];
    TSeqSpan ottava[8]; // per staff
    TSeqTrillLine trillLine[64]; // per staff and voice (8 x staff + voice)
    int32_t trackDevice[8];
    int32_t libraryIndex[8];
    int32_t defaultChannel[8];
    int32_t staffChannel[8]; // 1-based, 0 none
    int32_t outputDevice[8];
    int32_t port[8];
    int32_t currentChannel[8];
    int32_t pitchOffset[8];
    int32_t transposition[8];
    int64_t patch[8];
    TPlayback pendingPlayback[8];
    TSwitchRecord keySwitchState[8];
    TSwitchRecord programSwitchState[8];
    TSwitchRecord controllerSwitchState[8];
    int32_t defaultKeySwitch[8];
    int32_t program[8];
    TSwitchRecord heldNote[16];
    TSwitchRecord heldProgram[16];
    TSwitchRecord heldController[16];
    TSwitchRecord itemKeySwitch[8];
    TSwitchRecord itemController[8];
    TSwitchRecord itemProgram[8];
    CTrack* trackRecord;
};

struct TSeqRingEntry
{
    int32_t bar;
    int64_t tick;
};

// A bar a measure repeat plays, and where.
struct TRepeatSource
{
    int32_t bar;
    int64_t tick;
};

struct TPendingArpeggio
{
    int32_t track, bar, clock, voice, startOffset, endOffset;
};

// A head queued to sound past its written end (the sound of a tie into another voice or over
// more than one barline): the head of that pitch that ends with it is not struck again.
struct THeldSound
{
    int32_t track, channel, key;
    int64_t start, end;
};

// The whole state of the score sequencer: one static record (gSeqState). Generation fields
// belong to the message thread, playback fields to the thread that ticks.
struct TSeqState
{
    static constexpr int kMaxTracks = 129;
    static constexpr int kRingSize = 256;

    uint8_t endReached;
    uint8_t generationDone;
    uint8_t filling;
    uint8_t tempoDotted;
    uint8_t pendingPlayback;
    int32_t codaArmed;
    int32_t fineArmed;
    int32_t tempoBeat;
    int32_t ringIndex;
    uint8_t ticking;
    uint8_t chasing;
    TSeqRingEntry ring[kRingSize];
    CScore* score;
    int16_t genBar;
    int64_t genBarTick;
    int64_t passStartTick; // the pass's first tick: a grace note due earlier sounds at it
    int16_t genTrack;
    int64_t itemCursor[kMaxTracks]; // byte offsets; -1 done; [128] the bar-level buffer (item number)
    // Look-ahead window: every track's items of genBar before fillTick are queued; a walk
    // stops at the first item at or after windowEnd (the end of the call's window).
    int64_t fillTick;
    int64_t windowEnd;
    TSeqTrack tracks[kMaxTracks];
    TSeqTrack* curTrack;
    CTrkBar* curTrkBar;
    CBar* curBar;
    int64_t clockCounter;
    // Playback position: the ticking thread writes it through SeqStore, other threads read it
    // through SeqLoad (display, input time stamps, export progress).
    int64_t currentTick;
    int64_t ticksPlayed;
    int64_t barStartTick;
    int64_t tempo; // hundredths of quarter notes per minute; written by the hub
    int16_t recordStaff;
    int16_t currentBar;
    int16_t tickInBar;
    int16_t barLength;
    int16_t beatClocks;
    int16_t queuedBars; // generation raises it, dispatch lowers it (SeqLoad/SeqStore)
    int16_t pauseMs;
    TSeqQueue queue;
    TTimeRange playRange;
    std::vector<int32_t> replacedPitches;
    std::vector<TPendingArpeggio> pendingArpeggios;
    std::vector<THeldSound> heldSounds;
    std::vector<TRepeatSource> repeatSources; // measure repeats still to play (generation)
    int32_t repeatNesting;                    // inside a repeated bar
    // A refused event is tried once more at the next tick, then dropped and counted.
    TSeqEvent* retryEvent;
    int32_t droppedEvents;
    int64_t clockSentTick; // the tick whose clock was counted (a repeated tick counts none)
};

extern TSeqState gSeqState;

// Fields that both threads touch are plain data (so the record can be cleared and copied)
// read and written through these.
template <typename T> inline T SeqLoad (const T& v) { return __atomic_load_n (&v, __ATOMIC_ACQUIRE); }
template <typename T> inline void SeqStore (T& v, T x) { __atomic_store_n (&v, x, __ATOMIC_RELEASE); }
template <typename T> inline void SeqAdd (T& v, T x) { __atomic_add_fetch (&v, x, __ATOMIC_ACQ_REL); }
