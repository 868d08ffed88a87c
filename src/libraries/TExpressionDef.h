#pragma once
#include <cstdint>
#include "app/TFontInfo.h"
#include "items/TExprPlayback.h"

// One template of the expression library. Plain record: copied by value, compared bytewise.
struct TExpressionDef
{
    uint8_t bDefault;      // belongs to the factory set
    uint8_t hasLine;
    uint8_t hasText;
    uint8_t type;          // expression kind 0-15
    uint8_t extract;       // on all tracks
    uint8_t printText;
    uint8_t lineType;      // 0 none, 1 solid, 2 dashed, 3 dotted
    uint8_t endCap;        // 0 none, 1 up, 2 down, 3 both
    uint8_t opaque;
    uint8_t playAllVoices; // not stored in library files
    uint8_t unisonType;    // not stored in library files
    char name[64];         // UTF-8, zero-terminated; the entry's key
    uint8_t pad;
    int16_t tempos[2];     // start and end tempo
    int16_t numBars;       // bars a line or gradual change spans
    TFontInfo font;
    TExprPlayback playback;

    // Factory entry, printed, tempos 12000, the default text font, playback reset.
    TExpressionDef();
    void SetName (const juce::String& s); // cut to 63 bytes of UTF-8
    juce::String GetName() const;
    bool SameBytes (const TExpressionDef& o) const;
};
