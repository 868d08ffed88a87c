#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// The page set-up a score (or one of its parts) prints with. Only copied and stored here;
// the print path gives the values their meaning.
struct TPrintSettings
{
    int32_t duplex = 0;
    int32_t sizeIndex = 0;
    int32_t scale = 100;
    char name[32] {}; // UTF-8, terminated
    int32_t source = 0;

    // "duplex", "sizeIndex", "scale", "name", "source".
    static void WriteXml (const TPrintSettings& p, juce::XmlElement& e);
    // duplex and sizeIndex default to 0, scale and source keep their values; the name keeps
    // at most 31 bytes.
    static void ReadXml (TPrintSettings& p, const juce::XmlElement& e);
};
