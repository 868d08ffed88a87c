#pragma once
#include <algorithm>
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "score/CScoreItem.h"

#pragma pack(push, 2)

// A chord-suffix definition of older documents (status 14, 70 bytes): the chord kind it
// defines and the parts it is drawn from. Not a bar item: it never lives in an item buffer.
// Nothing creates or draws one; documents keep it. Message thread.
class CSuffix : public CScoreItem
{
public:
    static constexpr int kLength = 70;
    static constexpr int kElementsAt = 56;

    struct TElement
    {
        int16_t hOffset;
        int16_t vOffset;
        TFontInfo font; // "xOffset": name, size and style
        uint8_t eIndex; // the part's index
        uint8_t reserved[3];
    };

    CSuffix();
    explicit CSuffix (TNoInit t) : CScoreItem (t) {}

    // Elements the record holds room for (one in 70 bytes).
    int GetCapacity() const { return std::max (0, (GetLength() - kElementsAt) / (int) sizeof (TElement)); }
    TElement* GetElement (int i) { return reinterpret_cast<TElement*> (Bytes() + kElementsAt) + i; }

    // Writes into a child "Suffix" of e: the header, the fields and "Elements".
    void WriteXML (juce::XmlElement& e) const override;
    // Reads the child "Suffix" when there is one, else e itself (both layouts exist). Absent
    // attributes keep their values; numElements is limited to the elements the record holds.
    void ReadXML (const juce::XmlElement& e) override;

    int16_t m_uniqueID;    // chord-kind id defined
    uint8_t m_upperRoot;
    uint8_t m_numElements;
    uint8_t m_numPitches;
    uint8_t m_reserved[3];
    int32_t m_scaleBits;   // scale degrees of the chord
    uint8_t m_reserved2[32];
    TElement m_elements[1];
};

#pragma pack(pop)

static_assert (sizeof (CSuffix::TElement) == 14);
KS_PIN_OFFSET (CSuffix, m_uniqueID, 12)
KS_PIN_OFFSET (CSuffix, m_numElements, 15)
KS_PIN_OFFSET (CSuffix, m_scaleBits, 20)
KS_PIN_OFFSET (CSuffix, m_elements, CSuffix::kElementsAt)
static_assert (sizeof (CSuffix) == CSuffix::kLength);
