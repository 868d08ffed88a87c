#include "synth/MWtblReaderBase.h"
#include <cstring>
#include <algorithm>

void MWtblReaderBase::GetName (char* destination, int32_t length) const
{
    if (destination == nullptr || length <= 0)
        return;
    const size_t n = std::min (std::strlen (m_name), (size_t) (length - 1));
    std::memcpy (destination, m_name, n);
    destination[n] = 0;
}

void MWtblReaderBase::SetName (const char* name)
{
    std::memset (m_name, 0, sizeof (m_name));
    if (name != nullptr)
        std::strncpy (m_name, name, sizeof (m_name) - 1);
}
