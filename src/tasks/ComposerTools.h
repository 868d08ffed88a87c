#pragma once
#include <cstdint>

class CCruise;

// The Composer Tools dialog's last choices, kept for the program's run (never stored).
struct TComposerSettings
{
    int tool = 0;  // 0 reverse pitches, 1 reverse rhythms, 2 invert, 3 convert to scale
    int pivot = 0; // staff position the inversion mirrors around (-8 .. 8)
    int scale = 0; // 0 blues, 1 Dorian, 2 major pentatonic, 3 minor pentatonic, 4 Mixolydian
};

extern TComposerSettings gComposerSettings;
// Per scale, the alteration in semitones of each pitch class (0 = C).
extern const int gComposerScales[5][12];

// The task of the chosen tool, begun on the active score; without bRepeat the dialog asks
// first (null when it is cancelled).
CCruise* CreateComposerTask (bool bRepeat);
