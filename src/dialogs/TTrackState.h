#pragma once
#include <cstdint>
#include <vector>

// What the track-state dialog edits for its caller: a show flag per track (0 or 1) and, for
// Hollywood lines, five values in quarter points: line thickness, X offset, Y offset and the
// first and second meter character gaps.
struct TTrackState
{
    std::vector<uint8_t> show;
    int16_t values[5] = { 12, 0, 0, 0, 0 };
};
