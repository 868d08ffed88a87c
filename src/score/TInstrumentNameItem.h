#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// Placement and text of the instrument list of the title page.
struct TInstrumentNameItem
{
    static constexpr int kTextSize = 128;

    int32_t xOffset; // page units
    int32_t yOffset;
    uint8_t allPages;
    char text[kTextSize];

    static juce::String GetText (const TInstrumentNameItem& item);
    static void SetText (TInstrumentNameItem& item, const juce::String& s);
    static void WriteXml (const TInstrumentNameItem& item, juce::XmlElement& e);
    static void ReadXml (TInstrumentNameItem& item, const juce::XmlElement& e);
};
