#include "panels/PaletteCommands.h"
#include "drawing/SymbolTables.h"

// Only the articulation row is known so far: one command per articulation index from 21248.
juce::String GetPaletteCommandName (int command)
{
    constexpr int kArticulationBase = 21248;
    if (command >= kArticulationBase && command < kArticulationBase + 37)
        return TRANS (GetArticulationName (command - kArticulationBase));
    return {};
}
