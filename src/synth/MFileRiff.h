// Walks the chunk tree of a RIFF file and calls a hook for each LIST and chunk.
#pragma once
#include "synth/MFile.h"

class MFileRiff
{
public:
    MFileRiff() = default;
    virtual ~MFileRiff() = default;

    // Reads the 12-byte RIFF header through the reader (not owned) and walks its chunks.
    // Results: 11 wrong id or form, 10 a chunk larger than its parent, or the reader's codes.
    virtual int32_t Parse (MFile* reader, void* context);
    // Hooks; a non-zero result ends the walk with that code. Positions and lengths are bytes
    // of chunk data, already checked to lie inside the parent and the file.
    virtual int32_t OnList (uint32_t parentId, uint32_t listType, int64_t position, int64_t length,
                            int32_t depth, void* context);
    virtual int32_t OnChunk (uint32_t parentId, uint32_t chunkId, int64_t position, int64_t length,
                             int32_t depth, void* context);
    virtual int32_t WalkChunks (uint32_t parentId, int64_t start, int64_t length, int32_t depth, void* context);
    virtual int32_t CheckRiffId (uint32_t id);
    virtual int32_t CheckFormType (uint32_t formType); // 11 here: a subclass accepts its own form

    // Nested LISTs deeper than this are refused (10), so a crafted file cannot exhaust the stack.
    static constexpr int32_t kMaxDepth = 32;

protected:
    uint32_t m_riffId = 0;
    uint32_t m_riffSize = 0;
    uint32_t m_formType = 0;
    MFile* m_reader = nullptr;
};
