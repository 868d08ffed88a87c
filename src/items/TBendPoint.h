#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

#pragma pack(push, 2)

// One mid point of a bend-family line, stored after the line's fixed part (10 bytes).
// "BendPt<n>" elements in the score document.
struct TBendPoint
{
    uint8_t bar;       // older documents only: bars after the start bar (folded into slot on read)
    int8_t amount;     // index of the amount text, 0 = none; negative shows a leading "-"
    int16_t slot;      // slots after the line's own slot; 1024 per bar, so later bars are reached
    int16_t vOffset;   // page units from the start point, up negative
    int16_t txHOffset; // page units, the amount text from the point
    int16_t txVOffset;

    // "amount", "slot", "vOffset" always; the text offsets when non-zero.
    void WriteXML (juce::XmlElement& e) const;
    // Absent attributes keep the current values; "bar" is read for older documents.
    void ReadXML (const juce::XmlElement& e);
};

#pragma pack(pop)

static_assert (sizeof (TBendPoint) == 10);
