/*
 * Packs variable-length items end to end in one memory block. The size of m_data is the capacity
 * and m_size the bytes in use; adding and inserting first reserve room, then copy, then raise size
 * and count. Growth may move the block, so earlier pointers into it must not be kept, nor may src
 * point into it.
 */
#include "app/CBuffer.h"
#include "score/CScoreItem.h"
#include <cstring>
#include <new>

void CBuffer::Clear()
{
    m_data.setSize (0);
    m_size = 0;
    m_count = 0;
}

void CBuffer::Reserve (size_t bytes)
{
    const auto capacity = m_data.getSize();
    if (bytes <= capacity)
        return;
    // From a capacity of 64, a need of 65 gives 96 and a need of 200 gives exactly 200.
    auto grown = capacity + capacity / 2;
    if (grown < 64)
        grown = 64;
    if (grown < bytes)
        grown = bytes;
    m_data.setSize (grown, false);
    if (m_data.getSize() < bytes)
        throw std::bad_alloc();
}

void* CBuffer::SetSize (size_t bytes, bool zeroFill)
{
    if (bytes > m_data.getSize())
        m_data.setSize (bytes, false); // an exact size asked for is kept exact
    // Only bytes past the old size are cleared: growing from 10 to 16 zeroes bytes 10 to 15.
    if (zeroFill && bytes > m_size)
        std::memset (static_cast<char*> (m_data.getData()) + m_size, 0, bytes - m_size);
    m_size = bytes;
    return GetData();
}

bool CBuffer::AddItem (const void* src, int len)
{
    if (len < 0 || (len > 0 && src == nullptr))
        return false;
    try
    {
        Reserve (m_size + (size_t) len);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (len > 0)
        std::memcpy (static_cast<char*> (m_data.getData()) + m_size, src, (size_t) len);
    m_size += (size_t) len;
    ++m_count;
    return true;
}

void* CBuffer::InsertItem (void* at, const void* src, int len)
{
    auto* base = static_cast<char*> (GetData());
    // Kept as an offset because Reserve may move the block and leave the address stale.
    const auto offset = static_cast<char*> (at) - base;
    if (len < 0 || (len > 0 && src == nullptr) || (at == nullptr && base != nullptr) || offset < 0
        || (size_t) offset > m_size)
        return nullptr;
    try
    {
        Reserve (m_size + (size_t) len);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    auto* data = static_cast<char*> (m_data.getData());
    if ((size_t) offset < m_size)
        std::memmove (data + offset + len, data + offset, m_size - (size_t) offset);
    if (len > 0)
        std::memcpy (data + offset, src, (size_t) len);
    m_size += (size_t) len;
    if (m_size == 0)
        return nullptr;
    ++m_count;
    return data + offset;
}

bool CBuffer::AddScoreItem (const CScoreItem* item)
{
    // Copies raw memory, so the record's whole length must lie contiguously from its address.
    return AddItem ((const void*) item, item->GetLength());
}
