#pragma once
#include <vector>
#include <juce_core/juce_core.h>
#include "panels/tools/PaletteTable.h"

// One tool of a palette: the symbol code it inserts and its name (tooltip, key editor).
struct TToolTip
{
    int32_t code;
    juce::String name;
};

// The tool names of palettes 0-11, indexed by the cells' tool values.
const std::vector<TToolTip>& GetToolTips (int palette);

// Palette command ids: blocks of 256 per palette.
constexpr int kNotesCommands = 0x5000, kGroupsCommands = 0x5100, kOrnamentsCommands = 0x5200,
              kArticulationsCommands = 0x5300, kJazzCommands = 0x5400, kGuitarCommands = 0x5500,
              kDynamicsCommands = 0x5600;
constexpr int kToggleRestCommand = 0x5063, kFirstTupletKind = 20680, kLastTupletKind = 20687;
constexpr int kExpressionKeysCommand = 13824, kArticulationKeysCommand = 13825;

// Name of a palette command id; empty for an id that names no palette command.
juce::String GetPaletteCommandName (int command);
// Name of Jazz tool i (0-11); empty past them.
juce::String GetJazzToolName (int i);
// The palette table's row of an id; its first row for an unknown id.
TPaletteInfo GetPaletteInfo (int id);
// The symbol code of a Jazz, Articulations or Ornaments command id (extra 0); other ids leave both.
void GetPaletteSymbolCode (int id, int& code, int& extra);
// Performs a palette command id: chooses its tool in the tool panel, or applies it to the
// selection through the document layer.
void DoPaletteCommand (int id);
