#include "panels/tools/PaletteTable.h"

const TPaletteInfo gPaletteTable[kNumPalettes] = {
    { 12, "Mixer", "BarlineTools24_png" },          { 0, "Notes", "NoteTools24_png" },
    { 1, "Groups", "GroupTools24_png" },            { 2, "Articulations", "ArticulationTools24_png" },
    { 3, "Ornaments", "OrnamentTools24_png" },      { 8, "Dynamics", "DynamicTools24_png" },
    { 11, "Bar Lines", "BarlineTools24_png" },      { 10, "Clefs", "ClefTools24_png" },
    { 9, "Graphics", "GraphicTools24_png" },        { 4, "Note Heads", "HeadTools24_png" },
    { 5, "Guitar", "GuitarTools24_png" },           { 7, "Jazz", "JazzTools24_png" },
    { 6, "Drums", "DrumTools24_png" },
};
