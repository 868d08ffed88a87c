#pragma once
#include <juce_core/juce_core.h>

// Name of a palette command id; empty for an id that names no palette command.
juce::String GetPaletteCommandName (int command);
