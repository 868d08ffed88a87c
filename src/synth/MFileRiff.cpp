/*
 * Walks the nested chunks of a RIFF file and hands each one to virtual hooks, with its parent's id
 * and the position and size of its data. Parse checks the header and starts WalkChunks, which
 * calls itself for every LIST. A derived class must override CheckFormType, since the default
 * refuses all forms. A hook that returns anything but SYN_OK ends the walk, and Parse returns that
 * code.
 */
#include "synth/MFileRiff.h"
#include <climits>

namespace
{
// Builds the value byte by byte, so the result does not depend on the machine's byte order or
// alignment: 24 00 00 00 in hex gives 36.
uint32_t LittleU32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}
}

int32_t MFileRiff::Parse (MFile* reader, void* context)
{
    m_reader = reader;
    if (reader == nullptr)
        return SYN_BAD_ARG;
    int32_t err = reader->Seek (0, 0);
    if (err != SYN_OK)
        return err;
    uint8_t head[12];
    if ((err = reader->Read (head, 12)) != SYN_OK)
        return err;
    m_riffId = LittleU32 (head);
    m_riffSize = LittleU32 (head + 4);
    m_formType = LittleU32 (head + 8);
    if ((err = CheckRiffId (m_riffId)) != SYN_OK)
        return err;
    if ((err = CheckFormType (m_formType)) != SYN_OK)
        return err;
    // The RIFF size counts the form type already read, hence the 4 taken off: a size of 36 leaves
    // 32 bytes of chunks from offset 12. A size below 12 leaves too little for a chunk header, so
    // the walk ends at once with SYN_OK.
    return WalkChunks (SynFourCC ("RIFF"), 12, (int64_t) m_riffSize - 4, 0, context);
}

int32_t MFileRiff::OnList (uint32_t, uint32_t, int64_t, int64_t, int32_t, void*)
{
    return SYN_OK;
}

int32_t MFileRiff::OnChunk (uint32_t, uint32_t, int64_t, int64_t, int32_t, void*)
{
    return SYN_OK;
}

int32_t MFileRiff::WalkChunks (uint32_t parentId, int64_t start, int64_t length, int32_t depth, void* context)
{
    if (m_reader == nullptr)
        return SYN_BAD_ARG;
    if (depth > kMaxDepth)
        return SYN_BAD_CHUNK;
    // Seek takes a 32-bit offset, so the range is checked before the cast.
    if (start < 0 || start > INT32_MAX)
        return SYN_SEEK_FAILED;
    int32_t err = m_reader->Seek ((int32_t) start, 0);
    if (err != SYN_OK)
        return err;
    int64_t remaining = length;
    int64_t pos = start;
    const int64_t fileSize = m_reader->GetSize();
    // Fewer than 8 bytes cannot hold a header, so such a remainder is skipped without error.
    while (remaining >= 8)
    {
        uint8_t head[8];
        if ((err = m_reader->Seek ((int32_t) pos, 0)) != SYN_OK)
            return err;
        if ((err = m_reader->Read (head, 8)) != SYN_OK)
            return err;
        const uint32_t id = LittleU32 (head);
        const int64_t size = LittleU32 (head + 4);
        // Odd sizes are followed by a pad byte: size 5 takes 6 bytes of data, 14 with the header.
        // The hooks get the unpadded size.
        const int64_t padded = size + (size & 1);
        const int64_t data = pos + 8;
        // Each element takes its header plus its padded data; it must fit its parent,
        // and its data must lie inside the file before any hook sees it.
        if (8 + padded > remaining)
            return SYN_BAD_CHUNK;
        if (data + size > fileSize)
            return SYN_SEEK_FAILED;

        if (id == SynFourCC ("LIST"))
        {
            if (size < 4)
                return SYN_BAD_CHUNK;
            uint8_t type[4];
            if ((err = m_reader->Read (type, 4)) != SYN_OK)
                return err;
            const uint32_t listType = LittleU32 (type);
            // The list type is the first 4 bytes of the data, so the children start after it.
            // OnList runs before any of them is visited, and the type becomes their parent id.
            if ((err = OnList (parentId, listType, data + 4, size - 4, depth, context)) != SYN_OK)
                return err;
            if ((err = WalkChunks (listType, data + 4, size - 4, depth + 1, context)) != SYN_OK)
                return err;
        }
        else
        {
            if ((err = OnChunk (parentId, id, data, size, depth, context)) != SYN_OK)
                return err;
        }
        // Computed from this chunk's own header, because the hooks and the nested walk may leave
        // the reader anywhere.
        pos = data + padded;
        remaining -= 8 + padded;
        if (pos > INT32_MAX)
            return SYN_SEEK_FAILED;
        if ((err = m_reader->Seek ((int32_t) pos, 0)) != SYN_OK)
            return err;
    }
    return SYN_OK;
}

int32_t MFileRiff::CheckRiffId (uint32_t id)
{
    return id == SynFourCC ("RIFF") ? SYN_OK : SYN_NOT_RIFF;
}

int32_t MFileRiff::CheckFormType (uint32_t)
{
    return SYN_NOT_RIFF;
}
