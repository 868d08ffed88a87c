#pragma once

class CScore;

// What playback and MIDI export ask of a score. Message thread.

// Sets each track's play flag from the mute and solo flags (with any track soloed only the
// soloed ones play, else every unmuted one) and hands the change to the sequencer.
void ApplySoloMute (CScore& score);
// Every jumper's pass counter in every bar back to 0.
void ResetJumpCounters (CScore& score);
