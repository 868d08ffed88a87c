#pragma once

// The metronome click. Stand-in until the click source exists: it counts what the hub asks
// of it, so the clock's count-in and click timing can be checked.
struct CMetronome
{
    int ticks = 0;     // MetronomeTick calls
    int setups = 0;    // bars set up
    int silences = 0;
};

void MetronomeTick (CMetronome& m);
// Click periods of a bar's meter, in ticks, and the bar's pickup offset.
void MetronomeSetup (CMetronome& m, int accentPeriod, int clickPeriod, int pickupOffset);
void MetronomeSilence (CMetronome& m);

extern CMetronome gMetronome;
