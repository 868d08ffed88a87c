// Big-endian bytes of the old binary chunks, built in code for the reader tests.
#pragma once
#include <juce_core/juce_core.h>
#include "formats/CChunkFile.h"

struct TBig
{
    juce::MemoryBlock m;
    void B (int v) { uint8_t b = (uint8_t) v; m.append (&b, 1); }
    void S (int v) { B (v >> 8); B (v); }
    void L (int v) { S (v >> 16); S (v); }
};

// A "BDAT" chunk of the given records (each a complete old record) closed by the end record;
// with cut >= 0 the chunk ends after `cut` bytes of the first record and holds no end record.
inline juce::MemoryBlock OldItemChunk (const std::vector<juce::MemoryBlock>& records, int cut = -1)
{
    TBig tail;
    tail.S (cut >= 0 ? 1 : (int) records.size() + 1);
    if (cut >= 0)
        tail.m.append (records[0].getData(), (size_t) std::min<int> (cut, (int) records[0].getSize()));
    else
    {
        for (const auto& r : records)
            tail.m.append (r.getData(), r.getSize());
        tail.S (16);
        tail.B (255);
        // files from 1024 on store the colour and play offset bytes of every header
        for (int i = 0; i < (gOldFile != 0 ? 7 : 9); ++i)
            tail.B (0);
    }
    TBig chunk;
    chunk.m.append ("BDAT", 4);
    chunk.L ((int) tail.m.getSize());
    chunk.m.append (tail.m.getData(), tail.m.getSize());
    return chunk.m;
}
