#pragma once
#include "score/CBarItem.h"

#pragma pack(push, 2)

// The stored layout alteration of one item in a linked part score ("PartAlter"). The item
// header's alteration id links an item to its record.
class CItemAltered : public CBarItem
{
public:
    static constexpr int kMaxValues = 16;

    CItemAltered();
    explicit CItemAltered (TNoInit t) : CBarItem (t) {}

    void Draw (const TDrawContext& dc) override {}
    void Edit (const THitInfo& hit) override {}
    int GetSubType() const override { return m_type; }
    void SetSubType (int v) override { m_type = (int16_t) v; }
    void WriteXML (juce::XmlElement& e) const override;
    // A "numOffsets" outside 0-16 is corrupt (TError 10).
    void ReadXML (const juce::XmlElement& e) override;

    // Value i (0-15); 0 outside.
    int GetValue (int i) const { return i >= 0 && i < kMaxValues ? m_values[i] : 0; }
    // Stores the first count (at most 16) values.
    void SetValues (int count, const int16_t* values);

    int16_t m_type;       // kind of item altered
    int16_t m_index;      // which item
    int16_t m_numOffsets; // values in use, at most 16
    int16_t m_values[kMaxValues];
};

#pragma pack(pop)

KS_PIN_OFFSET (CItemAltered, m_type, 20)
KS_PIN_OFFSET (CItemAltered, m_index, 22)
KS_PIN_OFFSET (CItemAltered, m_numOffsets, 24)
KS_PIN_OFFSET (CItemAltered, m_values, 26)
static_assert (sizeof (CItemAltered) == 58);
