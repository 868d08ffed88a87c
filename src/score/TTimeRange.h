#pragma once

// A stretch of the score from (startBar, startTick) up to, not including, (endBar, endTick),
// with the tracks it covers: the transport's loop range or a recording range.
struct TTimeRange
{
    int startTrack = 0;
    int startBar = 0;
    int startTick = 0;
    int endTrack = 0;
    int endBar = 0;
    int endTick = 0;

    // Bar and tick of an end that stands for the end of the score.
    static constexpr int kEnd = 0x7fff;

    // (startBar, startTick) <= (bar, tick) < (endBar, endTick), bars compared first.
    bool Contains (int bar, int tick) const { return ! IsBeforeStart (bar, tick) && ! IsAtOrAfterEnd (bar, tick); }
    bool IsBeforeStart (int bar, int tick) const { return bar < startBar || (bar == startBar && tick < startTick); }
    bool IsAtOrAfterEnd (int bar, int tick) const { return bar > endBar || (bar == endBar && tick >= endTick); }
};
