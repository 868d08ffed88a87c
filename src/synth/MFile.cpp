/*
 * Wraps a stdio stream and keeps its own copy of size and position, so GetSize and Tell need no
 * stream calls. Open must succeed before Read or Seek will work, and opening again closes the
 * previous stream first.
 */
#include "synth/MFile.h"
#include <climits>
#include <algorithm>

MFile::~MFile()
{
    MFile::Close();
}

int32_t MFile::Open (const char* path)
{
    MFile::Close();
    if (path == nullptr)
        return SYN_OPEN_FAILED;
    m_file = std::fopen (path, "rb");
    if (m_file == nullptr)
        return SYN_OPEN_FAILED;
    // Stays -1 if the seek fails, which the size check below then rejects like an empty file.
    long size = -1;
    if (std::fseek (m_file, 0, SEEK_END) == 0)
        size = std::ftell (m_file);
    std::fseek (m_file, 0, SEEK_SET);
    if (size <= 0 || size > INT32_MAX)
    {
        MFile::Close();
        return SYN_EMPTY_FILE;
    }
    m_size = (int32_t) size;
    m_open = 1;
    m_position = 0;
    return SYN_OK;
}

void MFile::CloseStream()
{
    if (m_file != nullptr)
        std::fclose (m_file);
    m_file = nullptr;
    m_open = 0;
    m_position = 0;
}

void MFile::Close()
{
    CloseStream();
    m_size = 0;
}

int32_t MFile::GetSize()
{
    return m_size;
}

int32_t MFile::Read (void* buffer, int32_t count)
{
    if (! m_open || m_file == nullptr)
        return SYN_READ_FAILED;
    if (count < 0 || (buffer == nullptr && count > 0))
        return SYN_BAD_ARG;
    const size_t got = std::fread (buffer, 1, (size_t) count, m_file);
    if (got != (size_t) count)
    {
        // A short read still moves the position by the bytes received, keeping it in step with the
        // stream.
        m_position += (int32_t) got;
        return std::feof (m_file) ? SYN_READ_EOF : SYN_READ_FAILED;
    }
    m_position += count;
    return SYN_OK;
}

int32_t MFile::Seek (int32_t offset, int32_t origin)
{
    if (! m_open || m_file == nullptr)
        return SYN_NO_FILE;
    int64_t pos = m_position;
    // Targets before the start are clamped to 0 for origins 0 and 1. From the end, positive
    // offsets are clamped instead: in a 100-byte file, +4 gives 100 and -4 gives 96, while -200
    // stays negative and fails in fseek.
    if (origin == 0)
        pos = std::max (offset, 0);
    else if (origin == 1)
        pos = std::max<int64_t> (0, pos + offset);
    else if (origin == 2)
        pos = (int64_t) m_size + std::min (offset, 0);
    else
        return SYN_BAD_ARG;
    if (pos > INT32_MAX || std::fseek (m_file, (long) pos, SEEK_SET) != 0)
        return SYN_SEEK_FAILED;
    m_position = (int32_t) pos;
    return SYN_OK;
}

int32_t MFile::Tell()
{
    return m_open ? m_position : 0;
}
