#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"

class CChunkFile;

// A page header or footer: one line of text ("#P", "#D", "#T", "#L" expand when drawn).
struct THeaderItem
{
    static constexpr int kTextSize = 128; // bytes, terminator included

    int32_t justification;
    int32_t startingPage;  // first page that shows it
    int32_t pageOffset;    // added to the printed page numbers
    int32_t unused[2];
    int32_t xOffset;       // page units
    int32_t yOffset;
    char text[kTextSize];
    TFontInfo font;
    uint8_t allPages;

    static juce::String GetText (const THeaderItem& item);
    // Keeps at most 127 bytes, cut on a character boundary.
    static void SetText (THeaderItem& item, const juce::String& s);
    static void WriteXml (const THeaderItem& item, juce::XmlElement& e);
    // Absent numbers and font keep their values; an absent text reads as empty.
    static void ReadXml (THeaderItem& item, const juce::XmlElement& e);
    // One "TITL" chunk of an older binary document; a stored text longer than the field is
    // cut to it and the rest of the chunk skipped.
    static void ReadOld (THeaderItem& item, CChunkFile& file);
};
