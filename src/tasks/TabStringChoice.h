#pragma once
#include <cstdint>

// The string a tablature head of sounding `pitch` goes on, or -1 when no free string takes it:
// the fret above the capo is at least 0, the fret is at least lowFret and at most 25. The
// lowest fret wins, except that a string whose line lies farther from refSPos (the line of
// the string used last; 0x7FFF none) never replaces a nearer one. strings: count open pitches
// and line positions, string 0 first.
int ChooseTabString (int pitch, int count, const int* tuning, const int8_t* sPos, const bool* used, int capo,
                     int lowFret, int refSPos);

constexpr int kNoTabRef = 0x7FFF;
constexpr int kMaxTabFret = 25;
