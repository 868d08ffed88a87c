#pragma once
#include "playback/CQueue.h"

// The keys of one step-entry chord: each event's status (0x90 + channel), key, velocity and
// release velocity, and in `flag` its staff row (0 or 1); plus the entry's accidental mode
// (the tool panel's choice: 2 spells sharps, 3 flats, others the key's spelling); `written`: the
// keys are the pitches as the staff shows them (typed), not as played.
struct TNoteEvents
{
    static constexpr int kMaxEvents = CQueue::kMaxChord;
    int count = 0;
    TChordNote events[kMaxEvents] {};
    int accidentalMode = 0;
    bool written = false;
};
