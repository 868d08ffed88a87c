/*
 * Ties each palette's tool-set id to its name and the icon strip its tools are cut from.
 */
#include "panels/tools/PaletteTable.h"

// The row order is the default palette order. Too few rows would still compile and leave zeroed
// entries with null names, so a new palette needs a row and a higher kNumPalettes.
const TPaletteInfo gPaletteTable[kNumPalettes] = {
    { kMixerPalette, "Mixer", "BarlineTools24_png" },
    { kNotesPalette, "Notes", "NoteTools24_png" },
    { kGroupsPalette, "Groups", "GroupTools24_png" },
    { kArticulationsPalette, "Articulations", "ArticulationTools24_png" },
    { kOrnamentsPalette, "Ornaments", "OrnamentTools24_png" },
    { kDynamicsPalette, "Dynamics", "DynamicTools24_png" },
    { kBarLinePalette, "Bar Lines", "BarlineTools24_png" },
    { kClefsPalette, "Clefs", "ClefTools24_png" },
    { kGraphicsPalette, "Graphics", "GraphicTools24_png" },
    { kNoteHeadsPalette, "Note Heads", "HeadTools24_png" },
    { kGuitarPalette, "Guitar", "GuitarTools24_png" },
    { kJazzPalette, "Jazz", "JazzTools24_png" },
    { kDrumsPalette, "Drums", "DrumTools24_png" },
};
