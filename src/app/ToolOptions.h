#pragma once
#include <cstdint>

// The options of the palettes' menus that the insertion tools read (defined with the other
// application globals): the graphic shapes' pen (arrows 0-3, opaque 0-1, style 0 solid 1
// dashed 2 dotted, width in sixteenths of a point), the wave kinds 0-6 of the guitar vibrato
// and the jazz wave, and the grace notes the drum tool inserts (1-8).
extern int32_t gPenArrows;
extern int32_t gPenOpaque;
extern int32_t gPenStyle;
extern int32_t gPenWidth;
extern int32_t gGuitarWave;
extern int32_t gJazzWave;
extern int32_t gGraceCount;
