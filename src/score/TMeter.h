#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

class CChunkFile;

#pragma pack(push, 2)

// The time signature of a measure, held by value in the measure record. Plain record.
struct TMeter
{
    enum : uint16_t
    {
        kCommonTime = 1 << 0,
        kCutTime = 1 << 1,
        kAlternateFont = 1 << 2,
        kInitKeep3 = 1 << 3, // kept by Init, never saved
        kShowMain = 1 << 8,
        kShowComp = 1 << 9,
        kMainParen = 1 << 10,
        kCompParen = 1 << 11,
        kShowAtBreaks = 1 << 12,
        kBreakSecondary = 1 << 13,
        kBreakSecondary32 = 1 << 14,
        kHollywood = 1 << 15
    };

    // Presets a signature (types 0-10; other types keep topNum/botNum), then Recalc.
    void Init (int type, bool hollywood);
    // Derives clocks, pulses and the display width from topNum, botNum and the flags.
    // A zero numerator or denominator becomes 4, and a numerator whose measure would not fit
    // in 16 bits of clocks is cut down, so the clock fields never divide by zero or overflow.
    void Recalc();
    // Same numerator, denominator, common/cut bits and composite numbers.
    bool Equals (const TMeter& o) const;
    void SetDefaultBeamPattern();
    int GetColor() const { return color > 1 ? color - 1 : 0; }
    void SetColor (int c) { color = (uint8_t) (c + 1); }

    // Reads the big-endian form of the old Mac documents.
    void ReadOldMac (CChunkFile& file);

    // Child element "Meter" of the measure's element.
    void WriteXML (juce::XmlElement& parent) const;
    // Reads the "Meter" child of parent (missing, or without attributes: the default 4/4).
    void ReadXML (const juce::XmlElement& parent);

    uint8_t topNum;
    uint8_t botNum;
    int16_t beatClocks;       // clocks of one denominator note
    int16_t barClocks;        // clocks of the measure
    int16_t accentedClocks;
    int16_t unAccentedClocks; // clocks between pulses
    uint8_t unitSpace;        // display width in page units / 8
    uint8_t numPulses;
    uint16_t flags;
    uint8_t compTop[3];
    uint8_t compBot[3];
    uint8_t beamPat[4];       // beam groups in denominator notes, 0 = end
    uint8_t secondaryPat;
    uint8_t secondaryPat32;
    uint8_t color;            // 0 none, else palette colour + 1
};

#pragma pack(pop)

static_assert (offsetof (TMeter, flags) == 12);
static_assert (offsetof (TMeter, beamPat) == 20);
static_assert (offsetof (TMeter, color) == 26);
static_assert (sizeof (TMeter) == 28);
