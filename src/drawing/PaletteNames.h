#pragma once
#include <cstdint>
#include "app/CommandIds.h"
#include <vector>
#include <juce_core/juce_core.h>

// The palettes' tool names and command ids: what the tooltips, the key editor and the track
// settings' articulation names read.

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
constexpr int kToggleRestCommand = kCmdToggleRest, kFirstTupletKind = kCmdSetToDuplet, kLastTupletKind = kCmdSetToNontuplet;
constexpr int kExpressionKeysCommand = kCmdExpressionsPalette, kArticulationKeysCommand = kCmdArticulationsPalette;

// Name of a palette command id; empty for an id that names no palette command.
juce::String GetPaletteCommandName (int command);
// Name of Jazz tool i (0-11); empty past them.
juce::String GetJazzToolName (int i);
