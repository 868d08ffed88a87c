#pragma once
#include <vector>
#include <juce_core/juce_core.h>
#include "drawing/PaletteNames.h"
#include "panels/tools/PaletteTable.h"

// The palette table's row of an id; its first row for an unknown id.
TPaletteInfo GetPaletteInfo (int id);
// The symbol code of a Jazz, Articulations or Ornaments command id (extra 0); other ids leave both.
void GetPaletteSymbolCode (int id, int& code, int& extra);
// Performs a palette command id: chooses its tool in the tool panel, or applies it to the
// selection through the document layer.
void DoPaletteCommand (int id);
