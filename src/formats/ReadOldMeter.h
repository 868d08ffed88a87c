#pragma once

struct TMeter;
class CScore;
class CChunkFile;

// Reads a measure's meter record (36 bytes) from the "COND" chunk of an older document; the
// clocks, pulses and width are derived again. A denominator that is not a power of two up to
// 64, or a zero numerator, gives 4/4 (the record's bytes are read all the same).
void ReadOldMeter (TMeter* meter, CScore* score, CChunkFile& file);
