// The font record of an installed family, as start-up makes them, for the measuring programs.
#pragma once
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"

inline TFontInfo BenchFont (const char* family, int size)
{
    if (gFontNames.isEmpty())
        LoadFontNames (gFontNames);
    TFontInfo info {};
    info.index = (int16_t) FindFontIndex (gFontNames, family, false);
    info.size = (int16_t) size;
    return info;
}
