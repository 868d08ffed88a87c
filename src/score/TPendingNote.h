#pragma once
#include <cstdint>

// A played note waiting for its note-off, and the record its raw note is made from
// (recording and MIDI file import). Plain record.
struct TPendingNote
{
    enum : uint8_t { kUsed = 1 };

    int32_t track;
    int32_t bar;        // bar of the note's start
    int32_t clock;      // start clock in that bar
    int32_t startTick;  // tick of the note-on
    int32_t duration;   // ticks from note-on to note-off
    uint8_t flags;
    uint8_t splitPitch;
    uint8_t unused;
    uint8_t note;
    uint8_t velocity;
    uint8_t releaseVelocity; // 64 when the note-off carries 0
    uint8_t voice;
    uint8_t channel;         // MIDI channel of an imported note; 0 when recorded
};
static_assert (sizeof (TPendingNote) == 28);
