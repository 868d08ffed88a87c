#pragma once
#include "score/CBarItem.h"

#pragma pack(push, 2)

// A forced system or page break stored with a measure.
class CLineBreak : public CBarItem
{
public:
    CLineBreak() : m_type (0), m_numBars (0) { m_status = LINEBREAK_OBJ; m_length = 28; }
    explicit CLineBreak (TNoInit t) : CBarItem (t) {}

    // The marker is drawn with the measure's layout marks; nothing of its own.
    void Draw (const TDrawContext& dc) override {}
    void Edit (const THitInfo& hit) override {}
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    int32_t m_type;    // kind of break (3: the measure begins a system of m_numBars measures)
    int32_t m_numBars;
};

#pragma pack(pop)

KS_PIN_OFFSET (CLineBreak, m_type, 20)
KS_PIN_OFFSET (CLineBreak, m_numBars, 24)
static_assert (sizeof (CLineBreak) == 28);
