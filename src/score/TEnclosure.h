#pragma once
#include <array>
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/Helpers.h"

class CArtist;

#pragma pack(push, 2)

// The frame around a measure number, expression, text or hit point (12 bytes, embedded in
// those records). Margins and offsets are sixteenths of a page unit.
struct TEnclosure
{
    int8_t enclType;     // 0 rectangle, 1 rounded, 2 oval, 3 none, 4-10 character or line borders
    uint8_t pad;
    int16_t hMargin;
    int16_t vMargin;
    int16_t hOffset;
    int16_t vOffset;
    int16_t enclThickness; // page units

    // "enclType", "enclThickness" and "enclBounds" (hOffset vOffset hMargin vMargin) on the
    // owning item's element.
    void WriteXML (juce::XmlElement& e) const;
    // Absent "enclType" reads 0, absent "enclThickness" keeps the current value, absent
    // "enclBounds" reads four zeros.
    void ReadXML (const juce::XmlElement& e);
};

#pragma pack(pop)

static_assert (sizeof (TEnclosure) == 12);

// Four integers separated by single spaces.
juce::String RectToString (int a, int b, int c, int d);
// The first four tokens split on any of ",; \t\r\n" (runs count as one) as integers;
// missing or non-numeric ones are 0.
std::array<int, 4> ParseRect (const juce::String& s);
void StringToRect (const juce::String& s, int out[4]);

// The enclosure preview of the text dialogs: the frame of `kind` drawn into a ready box
// (view pixels). step is the size of one border step in pixels.
void DrawEnclosureShape (CArtist& artist, int kind, int step, int baseline, bool useGlyphs, const TRect& box, TPoint& topLeft,
                         TPoint& bottomRight, float lineWidth);
