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

    // (startBar, startTick) <= (bar, tick) < (endBar, endTick), bars compared first.
    bool Contains (int bar, int tick) const
    {
        if (bar < startBar || (bar == startBar && tick < startTick))
            return false;
        return bar < endBar || (bar == endBar && tick < endTick);
    }
};
