#pragma once
#include <juce_graphics/juce_graphics.h>

// An off-screen context that measures text and glyphs like the screen, for layout passes
// that run outside a paint. Owned here; message thread only.
juce::Graphics* GetMeasureGraphics();

// For its scope, gArtist measures on that context when it has no context of its own.
struct TMeasuring
{
    TMeasuring();
    ~TMeasuring();
    TMeasuring (const TMeasuring&) = delete;
    TMeasuring& operator= (const TMeasuring&) = delete;
    juce::Graphics* saved;
};
