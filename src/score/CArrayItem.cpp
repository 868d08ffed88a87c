/*
 * Copies a record over another while the target keeps its place in the array, and stores the index
 * in XML beside the base attributes.
 */
#include "score/CArrayItem.h"
#include <cstring>

CArrayItem::~CArrayItem() {}

bool CArrayItem::CopyTo (void* dst) const
{
    auto* d = static_cast<CArrayItem*> (dst);
    const int16_t number = d->m_number;
    const uint8_t last = d->m_flags & kLastFlag;
    std::memmove (dst, (const void*) this, (size_t) GetLength());
    d->m_number = number;
    // Source flags 5 over target flags 0 give 1: selected, but not last.
    d->m_flags = (uint8_t) ((d->m_flags & ~kLastFlag) | last);
    return true;
}

void CArrayItem::WriteXML (juce::XmlElement& e) const
{
    e.setAttribute ("number", m_number);
    CScoreItem::WriteXML (e);
}

void CArrayItem::ReadXML (const juce::XmlElement& e)
{
    m_number = (int16_t) e.getIntAttribute ("number", m_number);
    CScoreItem::ReadXML (e);
}
