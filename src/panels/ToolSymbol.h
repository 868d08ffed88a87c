#pragma once
#include <cstdint>
#include "app/TFontInfo.h"

// The symbol last chosen in the tool panel's symbol text tool: new symbol marks copy it.
struct TToolSymbol
{
    uint16_t glyph; // code point in `font`
    TFontInfo font;
};

extern TToolSymbol gToolSymbol;
