#pragma once
#include <cstdint>

// The Transpose dialog's last choices, kept for the program's run (never stored).
struct TTransposeSettings
{
    bool bUp = true;
    bool bDiatonic = true;
    int16_t diatonicInterval = 7;  // "Octave"
    int16_t chromaticInterval = 7; // "Diminished Fourth"
};

extern TTransposeSettings gTransposeSettings;
