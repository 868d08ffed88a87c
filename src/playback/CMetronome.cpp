/*
 * Counts each metronome request in the struct it is given.
 */
#include "playback/CMetronome.h"

CMetronome gMetronome;

void MetronomeTick (CMetronome& m) { ++m.ticks; }
void MetronomeSetup (CMetronome& m, int, int, int) { ++m.setups; }
void MetronomeSilence (CMetronome& m) { ++m.silences; }
