// The sound-producing GS module: the GS MIDI module (first base) whose parts and drum maps
// drive the wavetable voice pool (second base). Construct, Initialize, LoadBank, then
// SetSampleRate / SetBlockSize per host set-up, then MIDI calls and Render per block, all from
// one thread at a time. Returns engine codes, never throws.
#pragma once
#include "synth/MMidModuleGs.h"
#include "synth/MSynVoicesWtbl.h"
#include "synth/MSynPartGs.h"
#include "synth/MSynMapGs.h"

class MSynModuleGs : public MMidModuleGs, public MSynVoicesWtbl
{
public:
    // Each value is clamped: ports 1..1, parts 1..16, maps 1..2, voices 1..128, outputs 1..2,
    // buses 1..4, readers 1..8.
    MSynModuleGs (int32_t ports, int32_t partsPerPort, int32_t mapsPerPort, int32_t voices, int32_t outputs,
                  int32_t buses, int32_t readers);
    ~MSynModuleGs() override;

    // Parts, maps, voices, readers, effects, then the GS reset; 18 or 13 on failure.
    int32_t Initialize() override;

    MSynPartGs* GetSynPart (int32_t port, int32_t part) const;
};
