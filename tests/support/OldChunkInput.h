// Old chunk bytes as the old-chunk fuzz target takes them and its findings are kept: a reader
// byte, a version byte, then the chunk. The version byte chooses the file version the chunk is
// read at; the globals are set back when the input goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <juce_core/juce_core.h>
#include "formats/CChunkFile.h"

struct OldChunkInput
{
    // `size` is at least 2
    OldChunkInput (const uint8_t* bytes, size_t size) : reader (bytes[0]), stream (bytes + 2, size - 2, false)
    {
        static const int32_t kVersions[] = { 1023, 1040, 1024, 1100 };
        gFileVersion = kVersions[bytes[1] % 4];
        gOldFile = gFileVersion < 1024 ? 1 : 0;
    }
    ~OldChunkInput()
    {
        gFileVersion = 0;
        gOldFile = 0;
    }
    OldChunkInput (const OldChunkInput&) = delete;
    OldChunkInput& operator= (const OldChunkInput&) = delete;

    const uint8_t reader;
    juce::MemoryInputStream stream;
    CChunkFile file { stream };
};
