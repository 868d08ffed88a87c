#pragma once

struct TMeter;
class CScore;
class CChunkFile;

// Reads a measure's meter from the "COND" chunk of an older document: numerator and
// denominator bytes, then the presets and clocks are derived again. A denominator that is
// not a power of two up to 64, or a zero numerator, gives 4/4.
void ReadOldMeter (TMeter* meter, CScore* score, CChunkFile& file);
