#pragma once
#include <cstdint>

// The controller keyboard's remote control, carried out by the transport's 20 ms timer.
// Soft takeover: a fader or knob is in charge of its strip's value only once it came within
// +-5 of it, and stays so while it keeps moving (kRemoteHoldTicks after its last message).
constexpr int kRemoteHoldTicks = 50;
extern int32_t gRemoteFaderHold[9]; // the eight track faders and the master fader
extern int32_t gRemoteKnobHold[9];  // the eight knobs use the first eight
extern bool gUndoRedoToggle;        // the shifted undo button runs redo next

// Counts the holds down and carries out the pending action; true when it was a shifted one
// (which ends that tick). Message thread.
bool RunRemoteControl();
