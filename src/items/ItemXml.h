#pragma once
#include <juce_core/juce_core.h>

// Attributes the item writers omit at their defaults.
inline void SetFlagAttribute (juce::XmlElement& e, const char* name, bool b)
{
    if (b)
        e.setAttribute (name, 1);
}

inline void SetNonZeroAttribute (juce::XmlElement& e, const char* name, int v)
{
    if (v != 0)
        e.setAttribute (name, v);
}

// An int attribute clamped into int16 (absent: fallback).
inline int16_t GetShortAttribute (const juce::XmlElement& e, const char* name, int fallback)
{
    return (int16_t) juce::jlimit (-32768, 32767, e.getIntAttribute (name, fallback));
}
