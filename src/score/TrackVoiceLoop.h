#pragma once
#include <cstring>
#include <juce_core/juce_core.h>

// Helpers of the track's voice setters and device code.

// Runs f for the voices a setter touches: -1 all eight, 0-7 that one, others none.
template <typename F>
void ForVoices (int voice, F&& f)
{
    for (int v = 0; v < 8; ++v)
        if (voice == -1 || voice == v)
            f (v);
}

// A name field of 64 bytes, not always terminated.
inline juce::String Text64 (const char* field) { return juce::String::fromUTF8 (field, (int) strnlen (field, 64)); }
