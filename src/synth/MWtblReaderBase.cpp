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
    // memcpy of the measured length: strncpy's truncation warning stops the Release build
    if (name != nullptr)
        std::memcpy (m_name, name, strnlen (name, sizeof (m_name) - 1));
}
