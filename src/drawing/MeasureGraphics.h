#pragma once
#include <juce_graphics/juce_graphics.h>

// An off-screen context that measures text and glyphs like the screen, for layout passes
// that run outside a paint. Owned here; message thread only.
juce::Graphics* GetMeasureGraphics();
