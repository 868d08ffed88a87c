#pragma once
#include <cstdint>

// A stretch of a score to play or record: tracks first..last (0-127 = all), from (bar, clock)
// up to (bar, clock). Bars count from 0, clocks within the bar at 480 per quarter note;
// bar 0x7fff with clock 0x7fff stands for the end of the score.
struct TTimeRange
{
    static constexpr int32_t kEnd = 0x7fff;

    int32_t m_startTrack = 0;
    int32_t m_startBar = 0;
    int32_t m_startClock = 0;
    int32_t m_endTrack = 127;
    int32_t m_endBar = kEnd;
    int32_t m_endClock = kEnd;

    // (bar, clock) lies in [start, end).
    bool Contains (int bar, int clock) const { return ! IsBeforeStart (bar, clock) && ! IsAtOrAfterEnd (bar, clock); }
    bool IsBeforeStart (int bar, int clock) const
    {
        return bar < m_startBar || (bar == m_startBar && clock < m_startClock);
    }
    bool IsAtOrAfterEnd (int bar, int clock) const
    {
        return bar > m_endBar || (bar == m_endBar && clock >= m_endClock);
    }
};
static_assert (sizeof (TTimeRange) == 24);
