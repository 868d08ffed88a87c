#pragma once
#include "app/ToolIds.h"

// One palette of the tool panel: its id (the tool-set id), name and icon strip resource.
struct TPaletteInfo
{
    int id;
    const char* name;
    const char* image;
};

constexpr int kNumPalettes = 13;
// The palettes in their default order, the Mixer first.
extern const TPaletteInfo gPaletteTable[kNumPalettes];
