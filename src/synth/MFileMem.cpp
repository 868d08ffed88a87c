/*
 * Serves reads from a memory image, which Open fills from a file, Allocate creates empty and
 * Attach borrows from the caller. m_owned records whether FreeBuffer must delete the image. Each
 * of the three drops the previous image first, and Read, Seek and Tell work on m_current instead
 * of a stream.
 */
#include "synth/MFileMem.h"
#include <new>
#include <cstring>
#include <algorithm>

MFileMem::~MFileMem()
{
    MFileMem::FreeBuffer();
    MFile::Close();
}

int32_t MFileMem::Open (const char* path)
{
    Close();
    int32_t err = MFile::Open (path);
    if (err == SYN_OK)
    {
        // Kept aside because Allocate clears m_size through FreeBuffer before setting it again.
        const int32_t size = m_size;
        err = Allocate (size);
        if (err == SYN_OK)
        {
            m_open = 1; // Allocate went through FreeBuffer, which leaves the handle alone
            err = MFile::Read (const_cast<uint8_t*> (m_data), size);
        }
        m_size = size;
    }
    // The stream is no longer needed. MFile::Close would also zero m_size, which the image still
    // needs.
    CloseStream();
    m_current = 0;
    if (err != SYN_OK)
        FreeBuffer();
    return err;
}

void MFileMem::Close()
{
    FreeBuffer();
}

int32_t MFileMem::GetSize()
{
    return m_size;
}

int32_t MFileMem::Read (void* buffer, int32_t count)
{
    if (m_data == nullptr)
        return SYN_NO_FILE;
    if (count < 0 || (buffer == nullptr && count > 0))
        return SYN_BAD_ARG;
    // The sum is formed in 64 bits, so a large count cannot wrap. At position 90 of 100, reading
    // 20 copies nothing, where the base class would deliver 10.
    if (m_current < 0 || m_current + count > m_size)
        return SYN_READ_FAILED;
    std::memcpy (buffer, m_data + m_current, (size_t) count);
    m_current += count;
    return SYN_OK;
}

int32_t MFileMem::Seek (int32_t offset, int32_t origin)
{
    if (m_data == nullptr)
        return SYN_NO_FILE;
    int64_t pos;
    if (origin == 0)
        pos = offset;
    else if (origin == 1)
        pos = m_current + offset;
    else if (origin == 2)
        pos = (int64_t) m_size + offset;
    else
        return SYN_BAD_ARG;
    m_current = pos;
    return (pos < 0 || pos > m_size) ? SYN_SEEK_FAILED : SYN_OK;
}

int32_t MFileMem::Tell()
{
    return (int32_t) m_current;
}

int32_t MFileMem::Attach (const void* data, int32_t size)
{
    // The old image goes first, even if the arguments are then refused, so data must not point
    // into it. The caller's block has to outlive its use here.
    Close();
    if (data == nullptr || size < 0)
        return SYN_BAD_ARG;
    m_data = static_cast<const uint8_t*> (data);
    m_owned = 0;
    m_size = size;
    m_current = 0;
    return SYN_OK;
}

int32_t MFileMem::Allocate (int32_t size)
{
    FreeBuffer();
    if (size < 0)
        return SYN_BAD_ARG;
    // Size 0 still gets one byte, so m_data is non-null and the image counts as present. The
    // contents are not initialised.
    auto* p = new (std::nothrow) uint8_t[(size_t) std::max (size, 1)];
    if (p == nullptr)
        return SYN_NO_BUFFER;
    m_data = p;
    m_owned = 1;
    m_size = size;
    m_current = 0;
    return SYN_OK;
}

void MFileMem::FreeBuffer()
{
    if (m_owned && m_data != nullptr)
        delete[] m_data;
    m_data = nullptr;
    m_owned = 0;
    m_size = 0;
    m_current = 0;
}
