#pragma once

// The score's video window. Stand-in until the video window exists: requests are ignored and
// no video ever plays (gVideoPlayTime stays -1).
void StartVideo();
void StopVideo();
// Pending seek in milliseconds; negative is taken as 0.
void SeekVideo (int ms);
extern double gVideoPlayTime; // seconds the playing video reports; -1 when none plays
