#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"

class CChunkFile;

// One title-page text (Title, Instructions, Composer or Copyright): up to four lines of
// UTF-8 text, each with its font. Held by value in the score.
struct TTitleItem
{
    static constexpr int kNumLines = 4;
    static constexpr int kTextSize = 128; // bytes per line, terminator included

    char lines[kNumLines][kTextSize];
    TFontInfo fonts[kNumLines];
    int32_t xOffset;      // page units
    int32_t yOffset;
    int32_t lineGap;      // page units; the title-page drawing uses it when bUseLineGap is set
    uint8_t bShow;
    uint8_t bUseLineGap;
    uint8_t allPages;     // shown on every page, not only the first
    int32_t lineValues[kNumLines]; // page units, read by the title-page drawing
    int32_t lineRects[kNumLines][4]; // x, y, width, height in view pixels, filled when drawn

    // Empty lines and fields, lineGap 0, bShow set.
    void Clear();

    // Line 0-3 as text; empty for another index.
    static juce::String GetLine (const TTitleItem& item, int line);
    // An empty text empties line `first` only; otherwise the text's lines (split at line
    // feeds, a CR before the LF dropped) go into lines first, first + 1 ... up to line 3, each
    // cut to 127 bytes on a character boundary. Lines after the last stored keep their text.
    static void SetLines (TTitleItem& item, int first, const juce::String& text);
    // Non-empty neighbours are put in order of falling font size, fonts moving with them.
    static void SortLines (TTitleItem& item);

    // "allPages", "xOffset", "yOffset", "line-1".."line-4", "font-1".."font-4".
    static void WriteXml (const TTitleItem& item, juce::XmlElement& e);
    // Absent numbers and fonts keep their values; an absent line reads as empty.
    static void ReadXml (TTitleItem& item, const juce::XmlElement& e);
    // One "TITL" chunk of an older binary document: the four lines are cleared first; a
    // stored line longer than the field is cut to it and its rest skipped.
    static void ReadOld (TTitleItem& item, CChunkFile& file);
};
