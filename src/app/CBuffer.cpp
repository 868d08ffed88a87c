#include "app/CBuffer.h"
#include "score/CScoreItem.h"

void CBuffer::Clear()
{
    m_data.setSize (0);
    m_count = 0;
}

void* CBuffer::SetSize (size_t bytes, bool zeroFill)
{
    m_data.setSize (bytes, zeroFill);
    return m_data.getData();
}

bool CBuffer::AddItem (const void* src, int len)
{
    if (len < 0 || (len > 0 && src == nullptr))
        return false;
    try
    {
        m_data.append (src, (size_t) len);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    ++m_count;
    return true;
}

void* CBuffer::InsertItem (void* at, const void* src, int len)
{
    auto* base = static_cast<char*> (m_data.getData());
    const auto offset = static_cast<char*> (at) - base;
    if (len < 0 || (at == nullptr && base != nullptr) || offset < 0 || (size_t) offset > m_data.getSize())
        return nullptr;
    try
    {
        m_data.insert (src, (size_t) len, (size_t) offset);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    if (m_data.getSize() == 0)
        return nullptr;
    ++m_count;
    return static_cast<char*> (m_data.getData()) + offset;
}

bool CBuffer::AddScoreItem (const CScoreItem* item)
{
    return AddItem ((const void*) item, item->GetLength());
}
