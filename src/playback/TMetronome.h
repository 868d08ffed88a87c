#pragma once
#include <cstdint>

class CAudioEngine;
class CBar;

// The metronome's position and the click note that sounds. Advanced once per sequencer tick
// under the hub's lock; the click notes go to the click source (SynthAudioSource), which plays
// straight to the audio device beside the score's graph.
struct TMetronome
{
    int16_t tickInBeat = 0;   // ticks since the last click position
    int16_t tickInBar = 0;    // ticks since the bar's accented click
    int16_t clickPeriod = 480;
    int16_t accentPeriod = 1920;
    int16_t remaining = 0;    // ticks until the sounding click ends; 0 none
    int16_t clickDevice = 0;  // stored, not used
    int16_t clickPitch = 0;
    int16_t clickChannel = 0;
};

// Makes the click source with its sound and plays it on the engine's device. Called by the
// audio engine's constructor only (message thread); replaces an earlier source.
void StartMetronome (TMetronome& m);
// Takes the click source off the device and deletes it; nothing without one.
void StopMetronome (TMetronome& m);
// The engine whose device plays the click; null when there is no click source.
CAudioEngine* GetClickEngine();
// Ends a sounding click; stores the periods (ticks) and starts `offset` ticks into the bar.
void MetronomeSetup (TMetronome& m, int accentPeriod, int clickPeriod, int offset);
// MetronomeSetup with the bar's click periods (its meter's accented and unaccented clocks;
// the bar and beat lengths where a stored meter lacks them).
void MetronomeSetupBar (TMetronome& m, const CBar& bar, int offset);
// One sequencer tick: a click note at each click position (accented at the bar's first),
// its end `duration` ticks later. Without a click source only the position advances.
void MetronomeTick (TMetronome& m);
// Ends a sounding click.
void MetronomeSilence (TMetronome& m);

extern TMetronome gMetronome;
