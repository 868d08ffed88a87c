/*
 * Fills, saves and loads a fixed-size record of a type, an index and up to sixteen 16-bit values.
 * Setting, writing and reading each bound the count of values to 0-16 before it drives a copy.
 */
#include "score/CItemAltered.h"
#include "app/XmlHelpers.h"
#include "app/TError.h"
#include <cstring>

CItemAltered::CItemAltered() : m_type (0), m_index (0), m_numOffsets (0)
{
    m_status = PARTALTER_OBJ;
    m_length = 58;
    std::memset (m_values, 0, sizeof m_values);
}

void CItemAltered::SetValues (int count, const int16_t* values)
{
    count = juce::jlimit (0, kMaxValues, count);
    for (int i = 0; i < count; ++i)
        m_values[i] = values[i];
    m_numOffsets = (int16_t) count;
}

void CItemAltered::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("type", m_type);
    e.setAttribute ("index", m_index);
    const int n = juce::jlimit (0, kMaxValues, (int) m_numOffsets);
    e.setAttribute ("numOffsets", n);
    int16_t values[kMaxValues];
    std::memcpy (values, m_values, sizeof values);
    SetXmlShortArray (e, "values", values, n);
}

void CItemAltered::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_type = (int16_t) e.getIntAttribute ("type", m_type);
    m_index = (int16_t) e.getIntAttribute ("index", m_index);
    // A missing count is taken as 16. The check must come before the array read, as n bounds what
    // goes into the local array.
    const int n = e.getIntAttribute ("numOffsets", kMaxValues);
    if (n < 0 || n > kMaxValues)
        ThrowOnError (kErrCorrupted);
    m_numOffsets = (int16_t) n;
    int16_t values[kMaxValues];
    GetXmlShortArray (e, "values", values, n);
    // With n = 3, values 3 to 15 keep what they held.
    std::memcpy (m_values, values, (size_t) n * sizeof (int16_t));
}
