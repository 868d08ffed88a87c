#pragma once
#include <juce_graphics/juce_graphics.h>

// An off-screen context that measures text and glyphs like the screen, for layout passes
// that run outside a paint. Owned here; message thread only.
juce::Graphics* GetMeasureGraphics();

class CArtist;

// For its scope, the artist given (may be null) measures on that context when it has no context
// of its own.
struct TMeasuring
{
    explicit TMeasuring (CArtist* measuring);
    ~TMeasuring();
    TMeasuring (const TMeasuring&) = delete;
    TMeasuring& operator= (const TMeasuring&) = delete;
    CArtist* artist;
    juce::Graphics* saved;
};
