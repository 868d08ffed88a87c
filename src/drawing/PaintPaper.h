#pragma once
#include <juce_graphics/juce_graphics.h>
#include <cstdint>

// Page backgrounds: 0 white, 1 light grey, 2-16 tiled paper textures.
constexpr int kNumPapers = 17;
extern int32_t gPaperIndex;        // the index of the last PaintPaper call
extern int32_t gPaperTextureIndex; // the index whose texture is cached, -1 for none

struct TPaperInfo
{
    juce::String name;     // translated display name
    const char* resource;  // embedded image name, nullptr for plain papers
};
// Out-of-range indices give the white paper's row.
TPaperInfo GetPaperInfo (int index);
// Sets g's fill to the paper; the caller then fills the area. A texture whose image
// is missing falls back to white.
void PaintPaper (juce::Graphics& g, int paper);
// Drops the cached texture so the next paint loads it again.
void ReleasePaperTexture();
