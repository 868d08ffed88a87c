#pragma once
#include <cstdint>
#include "score/TPlayback.h"

// One playback record with its place and routing, as items with playback hand it to the
// sequencer. Clocks count from the start of startBar; ticks are the sequencer's.
struct TPlayEvent
{
    TPlayback playback;
    int32_t device = 0, port = 0, channel = 0, voice = 0;
    int32_t startBar = 0, endBar = 0;
    int32_t startClock = 0, endClock = 0;
    int32_t startTick = 0, endTick = 0;
    int32_t startSlot = 0, endSlot = 0;
};
