#pragma once
#include "score/CScoreItem.h"

#pragma pack(push, 2)

// A record held by value in an array of like records (pages, systems, staves, tracks, measures,
// track bars). Adds its index in the array and a flag byte.
class CArrayItem : public CScoreItem
{
public:
    CArrayItem() : m_number (0), m_flags (0) { m_length = 16; m_status = 0; }
    explicit CArrayItem (TNoInit t) : CScoreItem (t) {}
    ~CArrayItem() override = 0;

    void SetSelected (bool b) override { m_flags = (uint8_t) (b ? (m_flags | 1) : (m_flags & ~1)); }
    bool IsSelected() const override { return (m_flags & 1) != 0; }
    // Copies GetLength bytes over dst but keeps dst's number and its "last" bit.
    bool CopyTo (void* dst) const override;
    // "number", then the record header.
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    bool IsLast() const { return (m_flags & kLastFlag) != 0; }
    void SetLast (bool b) { m_flags = (uint8_t) (b ? (m_flags | kLastFlag) : (m_flags & ~kLastFlag)); }

    static constexpr uint8_t kLastFlag = 4; // last record of its array: loops stop here

    int16_t m_number; // index in its array
    uint8_t m_flags;  // bit 0 selected, bit 2 last; other bits belong to the derived class
};

#pragma pack(pop)

KS_PIN_OFFSET (CArrayItem, m_number, 12)
KS_PIN_OFFSET (CArrayItem, m_flags, 14)
