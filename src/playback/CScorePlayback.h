#pragma once

class CScore;
struct TPlayPosition;

// The score's side of the running playback.

// The sequencer's position in beats of its measure of score (out: bar, clock, beat, tick).
void GetPlayPosition (CScore& score, TPlayPosition* out);
// The running video's position in seconds, -1 when it stops.
void SetVideoTime (double seconds);
