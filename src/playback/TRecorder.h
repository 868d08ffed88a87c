#pragma once
#include <cstdint>
#include "score/TPendingNote.h"
#include "score/TTimeRange.h"

class CScore;
class CScoreItem;

// Turns the queued MIDI input of a recording, bar by bar, into raw notes and MIDI data items
// of the recorded track. Ticks are sequencer ticks: tick 0 is the start of the pass's first
// bar. Message thread.
struct TRecorder
{
    static constexpr int kMaxPending = 64;

    int32_t track = 0;
    int32_t voice = 0;
    int32_t startBar = 0;
    int32_t splitPitch = -1;
    int32_t staff = -1;       // -1 the first staff, 1 the lower one
    int32_t curBar = 0;       // the bar being drained
    int32_t grid = 120;       // clocks of the quantize value
    int32_t gridHalf = 59;
    int64_t barStartTick = 0; // tick at which curBar starts
    int64_t eventTime = 0;
    TTimeRange range;         // exclusive end
    TPendingNote pending[kMaxPending] {};
    CScore* score = nullptr;
};

// Fills the recorder for a pass starting at startBar, empties the pending notes and the
// input queue.
void RecordInit (TRecorder& r, CScore* score, const TTimeRange& range, int track, int voice, int startBar, int splitPitch);
// Moves the queued events up to the end of bar lastBar into the score (appending measures as
// needed); later events stay queued. False when a measure or an item cannot be made.
bool RecordDrain (TRecorder& r, int lastBar);
// Whether the record filter records channel messages of `kind` (0x80 ... 0xE0); controllers
// by their number.
bool IsRecordedMessage (int kind, int controller);
// Whether a recording replaces an existing item of this kind.
bool IsRecordedKind (const CScoreItem* item);
